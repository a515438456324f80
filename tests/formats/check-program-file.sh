#!/bin/bash
# Checks a built program file without running it:
#   check-program-file.sh <objdump> <program.exe> <32|64>
# It must be a Windows GUI program of the given bitness that imports only DLLs that every
# Windows ships (no run-time DLLs of the compiler), and carry the security flags: relocatable
# for address-space randomisation (ASLR, with its relocations kept), no execution from data
# pages (DEP), and for 64-bit high-entropy addresses.
set -u
objdump=$1 program=$2 bits=$3

# Every DLL that the game may import: the system DLLs present on each Windows since Vista that it
# uses. The imaging component (windowscodecs.dll) is not among them: the game reaches it through
# COM only, so that a system without it still starts the game.
ALLOWED="comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll shell32.dll user32.dll"

failed=0
Check() {  # Check <condition status> <what>
  if [ "$1" = 0 ]; then echo "ok: $2"; else echo "FAILED: $2"; failed=1; fi
}

headers=$("$objdump" -p "$program") || { echo "FAILED: $objdump cannot read $program"; exit 1; }
sections=$("$objdump" -h "$program") || { echo "FAILED: $objdump cannot list the sections of $program"; exit 1; }

# Imports.
mapfile -t imports < <(sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' <<<"$headers" | tr 'A-Z' 'a-z' | sort -u)
[ ${#imports[@]} -gt 0 ]
Check $? "$program imports DLLs (${imports[*]})"
for dll in "${imports[@]}"; do
  case " $(echo $ALLOWED) " in
    *" $dll "*) ;;
    *) Check 1 "imported $dll is a DLL that Windows ships (allowed: $(echo $ALLOWED))" ;;
  esac
done

# Kind of program.
magic=$(sed -n 's/^Magic[[:space:]]*\([0-9a-fA-F]*\).*/\1/p' <<<"$headers")
subsystem=$(sed -n 's/^Subsystem[[:space:]]*\([0-9a-fA-F]*\).*/\1/p' <<<"$headers")
expected_magic=010b
[ "$bits" = 64 ] && expected_magic=020b
[ "$magic" = "$expected_magic" ]
Check $? "a $bits-bit program file (optional header magic $expected_magic; it is '$magic')"
[ "$((16#${subsystem:-0}))" = 2 ]
Check $? "a Windows GUI program (subsystem 2; it is '$subsystem')"

# Security flags in DllCharacteristics: 0x40 dynamic base, 0x100 NX compatible, 0x20 high entropy.
flags=$((16#$(sed -n 's/^DllCharacteristics[[:space:]]*\([0-9a-fA-F]*\).*/\1/p' <<<"$headers")))
[ $((flags & 0x40)) != 0 ]
Check $? "DYNAMIC_BASE (ASLR) is set (DllCharacteristics $(printf %04x $flags))"
[ $((flags & 0x100)) != 0 ]
Check $? "NX_COMPAT (DEP) is set"
if [ "$bits" = 64 ]; then
  [ $((flags & 0x20)) != 0 ]
  Check $? "HIGH_ENTROPY_VA is set"
fi
# Without its relocations a program cannot be moved, whatever its flags say.
! grep -q 'relocations stripped' <<<"$headers"
Check $? "its relocations are not stripped"
grep -q '[[:space:]]\.reloc[[:space:]]' <<<"$sections"
Check $? "it has a .reloc section"

exit $failed
