#!/bin/bash
# Checks a built program file without running it:
#   check-program-file.sh <objdump> <program.exe> <32|64> [<delay-loaded DLLs, ;-separated>]
# It must be a Windows GUI program of the given bitness that imports only DLLs that every
# Windows ships (no run-time DLLs of the compiler), at start-up or delay-loaded; the DLLs named
# last must be delay-loaded and not also imported at start-up; and it must carry the security flags: relocatable
# for address-space randomisation (ASLR, with its relocations kept), no execution from data
# pages (DEP), and for 64-bit high-entropy addresses.
set -u
objdump=$1 program=$2 bits=$3
IFS=';' read -r -a delay_expected <<<"${4:-}"

# Every DLL that the game may import: system DLLs present on each Windows since Vista.
ALLOWED="advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll
oleaut32.dll shell32.dll shlwapi.dll user32.dll uxtheme.dll windowscodecs.dll"

failed=0
Check() {  # Check <condition status> <what>
  if [ "$1" = 0 ]; then echo "ok: $2"; else echo "FAILED: $2"; failed=1; fi
}

headers=$("$objdump" -p "$program") || { echo "FAILED: $objdump cannot read $program"; exit 1; }
sections=$("$objdump" -h "$program") || { echo "FAILED: $objdump cannot list the sections of $program"; exit 1; }

# Imports. GNU ld leaves the delay-import directory empty, so objdump -p lists only the DLLs
# loaded at start-up; every DLL name in the import data (.idata), where dlltool's delay-import
# libraries keep theirs too, covers both.
mapfile -t imports < <(sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' <<<"$headers" | tr 'A-Z' 'a-z' | sort -u)
[ ${#imports[@]} -gt 0 ]
Check $? "$program imports DLLs at start-up (${imports[*]})"
# The NUL-terminated strings of .idata, from objdump's hex dump (mawk has no strtonum).
IdataStrings() {
  "$objdump" -s -j .idata "$program" | awk '
    BEGIN { for (i = 0; i < 16; ++i) hex[substr("0123456789abcdef", i + 1, 1)] = i }
    /^ [0-9a-f]+ / {
      line = substr($0, 2)
      line = substr(line, index(line, " ") + 1)
      cut = index(line, "  ")
      if (cut > 0) line = substr(line, 1, cut - 1)
      gsub(/ /, "", line)
      for (i = 1; i < length(line); i += 2) {
        byte = hex[substr(line, i, 1)] * 16 + hex[substr(line, i + 1, 1)]
        if (byte == 0) { if (text != "") print text; text = "" }
        else if (byte >= 32 && byte < 127) text = text sprintf("%c", byte)
        else text = text "?"
      }
    }
    END { if (text != "") print text }'
}
mapfile -t all_dlls < <(IdataStrings | grep -iE '^[a-z0-9_-]+[.]dll$' | tr 'A-Z' 'a-z' | sort -u)
delayed=()
for dll in "${all_dlls[@]}"; do
  case " ${imports[*]} " in *" $dll "*) ;; *) delayed+=("$dll") ;; esac
done
missing=$(comm -23 <(printf '%s\n' "${imports[@]}") <(printf '%s\n' "${all_dlls[@]}"))
[ -z "$missing" ]
Check $? "the import data names every DLL of the import table${missing:+ (not found: $missing)}; delay-loaded: ${delayed[*]:-none}"
for dll in "${all_dlls[@]}"; do
  case " $(echo $ALLOWED) " in
    *" $dll "*) ;;
    *) Check 1 "imported $dll is a DLL that Windows ships (allowed: $(echo $ALLOWED))" ;;
  esac
done
for name in "${delay_expected[@]}"; do
  dll=$(tr 'A-Z' 'a-z' <<<"${name%.dll}.dll")
  case " ${delayed[*]} " in
    *" $dll "*) Check 0 "$dll is delay-loaded, not loaded at start-up" ;;
    *) Check 1 "$dll is delay-loaded, not loaded at start-up (at start-up: ${imports[*]}; delay-loaded: ${delayed[*]:-none})" ;;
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
