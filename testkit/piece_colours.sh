# The piece palette for the scripts that draw numbered pictures, read from piece_colours.h beside
# this file (the one copy). Sourced; sets levels (the three levels as hex digits) and defines
# PieceColour k, which prints piece k's colour as #RRGGBB.
levels=($(sed -n 's/^inline constexpr unsigned PIECE_LEVELS\[3\] = {0x\(..\), 0x\(..\), 0x\(..\)};$/\1 \2 \3/p' \
  "$(dirname "${BASH_SOURCE[0]}")/piece_colours.h"))
if [ "${#levels[@]}" -ne 3 ]; then
  echo "piece_colours.sh: no PIECE_LEVELS line in piece_colours.h" >&2
  return 1
fi
PieceColour() { local k=$1; echo "#${levels[k / 9]}${levels[k / 3 % 3]}${levels[k % 3]}"; }
