#pragma once
// The damage that the loader runs at scale do to real pictures, the same on every platform:
// cuts, bit flips, byte runs, chunk swaps and edits of the header fields that say sizes, counts
// and places, from a seeded generator that gives the same files for the same seed.
#include <stddef.h>

#include <string>
#include <vector>

#include "testkit/files.h"

// xorshift64*: the same stream for the same seed on every machine.
struct Random {
    unsigned long long state;
    unsigned long long Next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 2685821657736338717ULL;
    }
    size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
};

// The format the bytes begin as, in lower case ("other" for none known here).
const char* FormatOf(const Bytes& b);

// Damages the bytes one way, drawn from the generator; gives the way's name.
const char* Mutate(Random* r, Bytes* b);

// The i-th damaged file of a run with this seed: a copy of one of the pictures, damaged, and the
// start of its name (its number and the way); gives which picture it was made from.
size_t MutateNth(const std::vector<Bytes>& pictures, unsigned seed, unsigned i, Bytes* bytes, std::string* name);
