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

# PieceGrid plain|reversed: sets grid to ImageMagick's arguments for the 25 pieces as five columns
# of five cells of one colour each (of the -size given before them; +append joins the columns),
# piece k at k's place, or piece 26 - k there.
PieceGrid() {
  local order=$1 c r k
  grid=()
  for c in 0 1 2 3 4; do
    grid+=('(')
    for r in 0 1 2 3 4; do
      k=$((c * 5 + r + 1))
      [ "$order" = reversed ] && k=$((26 - k))
      grid+=("xc:$(PieceColour $k)")
    done
    grid+=(-append ')')
  done
}
