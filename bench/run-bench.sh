#!/usr/bin/env bash
# Extraction and listing speed of our archiver libraries against bsdtar and 7z, in the same run on the same files:
#   extract a deflate ZIP and a tar.gz of about 200 MB of data (UnZip "-x", Tar "-x" against "bsdtar -xf"),
#   list a ZIP of 100,000 entries (UnZipOpenArchive/FindFirst/FindNext against "bsdtar -tvf"),
#   extract LZH (-lh5- and -lh7-) and an MSZIP cabinet of about 100 MB of text and 20 MB of random data
#   (Unlha "x", Cab "-x" against "bsdtar -xf"), and a WinZip AES-256 and a Deflate64 ZIP of the same
#   (UnZip "-x" with the password prompt answered, against "7z x").
# Goals: ZIP and TAR extraction within 1.15 x bsdtar, listing within 1.5 x, LZH within 1.0 x, CAB within 1.15 x,
# ZIP AES within 1.2 x 7z, Deflate64 within 1.5 x 7z. Inputs are made in $TMPDIR and removed.
# Usage: bench/run-bench.sh [build folder]   (configures and builds <build> with -DBRSK_BENCH=ON when needed)
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$src/build-bench}")"
jobs=${BRSK_JOBS:-4}
runs=${BRSK_BENCH_RUNS:-7}

source "$src/bench/bench-common.sh"
bench_build

work=$(mktemp -d "${TMPDIR:-/tmp}/brsk-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "making inputs in $work ..."
mkdir -p "$work/tree"
# About 200 MB: incompressible, text-like and highly repetitive data in files of 1 to 16 MB, in a few folders
for i in $(seq 1 8); do
  mkdir -p "$work/tree/d$((i % 3))"
  head -c $(( (i % 4 + 1) * 4 ))M /dev/urandom > "$work/tree/d$((i % 3))/random$i.bin"
  seq -f "line %.0f of a text file that compresses like source code or a log" 1 $((100000 * (i % 3 + 1))) \
    > "$work/tree/d$((i % 3))/text$i.txt"
done
head -c 16M /dev/zero > "$work/tree/zeros.bin"
total=$(du -sm "$work/tree" | cut -f1)
(cd "$work/tree" && zip -q -r -6 "$work/big.zip" .)
tar -C "$work/tree" -cf - . | gzip -6 > "$work/big.tar.gz"
python3 - "$work/many.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for i in range(100000):
        z.writestr("folder%03d/entry%06d.txt" % (i // 1000, i), "entry %d\n" % i)
PY
printf 'data %s MB; big.zip %s MB; big.tar.gz %s MB; many.zip %s MB\n' "$total" \
  "$(du -m "$work/big.zip" | cut -f1)" "$(du -m "$work/big.tar.gz" | cut -f1)" "$(du -m "$work/many.zip" | cut -f1)"
# About 100 MB of text and 20 MB of random data for LZH, CAB, ZIP AES and Deflate64.
mkdir -p "$work/tree2"
seq -f "line %.0f of a text file that compresses like source code or a log" 1 1450000 > "$work/tree2/text.txt"
head -c 20M /dev/urandom > "$work/tree2/random.bin"
(cd "$work/tree2" && lha -ao5q "$work/lh5.lzh" text.txt random.bin && lha -ao7q "$work/lh7.lzh" text.txt random.bin \
  && gcab -c -z "$work/mszip.cab" text.txt random.bin \
  && 7z a -bso0 -tzip -psecret -mem=AES256 "$work/aes.zip" text.txt random.bin \
  && 7z a -bso0 -tzip -mm=Deflate64 "$work/deflate64.zip" text.txt random.bin)

# best of $runs for our command and for bsdtar's, taken in turns so that a busy machine hurts both alike;
# sets ours and theirs
pair() {  # <verify label> <our command...> -- <bsdtar command...>
  local label=$1 i; shift
  local -a a=() b=()
  while [ "$1" != -- ]; do a+=("$1"); shift; done; shift
  b=("$@")
  ours=""; theirs=""
  for i in $(seq 1 "$runs"); do
    ours=$(min "$ours" "$(time_once "${a[@]}")")
    if [ -n "$label" ]; then verify "$label"; fi
    theirs=$(min "$theirs" "$(time_once "${b[@]}")")
    if [ -n "$label" ]; then verify "${b[0]}"; fi
  done
}
source_tree="$work/tree"
verify() {  # the extracted tree must equal the source tree
  diff -r "$source_tree" "$work/out" >/dev/null || { echo "FAILED: $1 extracted something else" >&2; exit 1; }
}

status=0
report() {  # name ours theirs goal [their tool]
  local ratio ok
  ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.4f", a / b }')
  ok=$(awk -v r="$ratio" -v g="$4" 'BEGIN { print (r <= g) ? 1 : 0 }')
  printf '%-22s ours %7.3f s   %-6s %7.3f s   ratio %5.2f   goal %4.2f   %s\n' "$1" "$2" "${5:-bsdtar}" "$3" "$ratio" \
    "$4" "$([ "$ok" = 1 ] && echo ok || echo MISSED)"
  [ "$ok" = 1 ] || status=1
}

have_zip=0; have_tar=0; have_lzh=0; have_cab=0
"$driver" has UnZip32.dll UnZip && have_zip=1 || echo "unzip32.so is not built: the ZIP rows are left out"
"$driver" has Tar32.dll Tar && have_tar=1 || echo "tar32.so is not built: the TAR row is left out"
"$driver" has Unlha32.dll Unlha && have_lzh=1 || echo "unlha32.so is not built: the LZH rows are left out"
"$driver" has Cab32.dll Cab && have_cab=1 || echo "cab32.so is not built: the CAB row is left out"
if [ $have_zip = 1 ]; then
  pair UnZip "$driver" extract-zip "$work/big.zip" "$work/out/" -- bsdtar -xf "$work/big.zip" -C "$work/out"
  zip_ours=$ours; zip_bsd=$theirs
  count=$("$driver" list-zip "$work/many.zip")
  [ "$count" = 100000 ] || { echo "FAILED: listing delivered $count entries" >&2; exit 1; }
  pair "" "$driver" list-zip "$work/many.zip" -- bsdtar -tvf "$work/many.zip"
  list_ours=$ours; list_bsd=$theirs
fi
if [ $have_tar = 1 ]; then
  pair Tar "$driver" extract-tar "$work/big.tar.gz" "$work/out/" -- bsdtar -xf "$work/big.tar.gz" -C "$work/out"
  tar_ours=$ours; tar_bsd=$theirs
fi
source_tree="$work/tree2"
if [ $have_lzh = 1 ]; then
  pair Unlha "$driver" extract-lzh "$work/lh5.lzh" "$work/out/" -- bsdtar -xf "$work/lh5.lzh" -C "$work/out"
  lh5_ours=$ours; lh5_bsd=$theirs
  pair Unlha "$driver" extract-lzh "$work/lh7.lzh" "$work/out/" -- bsdtar -xf "$work/lh7.lzh" -C "$work/out"
  lh7_ours=$ours; lh7_bsd=$theirs
fi
if [ $have_cab = 1 ]; then
  pair Cab "$driver" extract-cab "$work/mszip.cab" "$work/out/" -- bsdtar -xf "$work/mszip.cab" -C "$work/out"
  cab_ours=$ours; cab_bsd=$theirs
fi
if [ $have_zip = 1 ]; then
  pair UnZip "$driver" extract-zip-password "$work/aes.zip" "$work/out/" secret -- \
    7z x -bso0 -y -psecret -o"$work/out" "$work/aes.zip"
  aes_ours=$ours; aes_7z=$theirs
  pair UnZip "$driver" extract-zip "$work/deflate64.zip" "$work/out/" -- \
    7z x -bso0 -y -o"$work/out" "$work/deflate64.zip"
  d64_ours=$ours; d64_7z=$theirs
fi

echo
if [ $have_zip = 1 ]; then report "extract zip (UnZip)" "$zip_ours" "$zip_bsd" 1.15; fi
if [ $have_tar = 1 ]; then report "extract tar.gz (Tar)" "$tar_ours" "$tar_bsd" 1.15; fi
if [ $have_zip = 1 ]; then report "list 100k zip" "$list_ours" "$list_bsd" 1.5; fi
if [ $have_lzh = 1 ]; then report "extract lzh -lh5-" "$lh5_ours" "$lh5_bsd" 1.0; fi
if [ $have_lzh = 1 ]; then report "extract lzh -lh7-" "$lh7_ours" "$lh7_bsd" 1.0; fi
if [ $have_cab = 1 ]; then report "extract cab (MSZIP)" "$cab_ours" "$cab_bsd" 1.15; fi
if [ $have_zip = 1 ]; then report "extract zip AES-256" "$aes_ours" "$aes_7z" 1.2 7z; fi
if [ $have_zip = 1 ]; then report "extract zip Deflate64" "$d64_ours" "$d64_7z" 1.5 7z; fi
exit $status
