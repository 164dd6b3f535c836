#!/usr/bin/env bash
# The release checks of the test command: the release command in a fresh
# clone of HEAD, what its zip holds, and the programs' headers and resources
# read from the files. Prints "ok: ..." or "!! ..." per check and ends with
# "release-check: N passed, N failed"; exits non-zero on any failure.
#   scripts/release-check.sh <results folder>
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
results=${1:-$root/build/results}
mkdir -p "$results"
passed=0
failed=0

# The release: the command in a fresh clone of this commit, what its zip
# holds, and the programs' headers and resources read from the files. The
# clone's programs are a second build of the commit in another folder:
# byte for byte those of build/windows.
echo "==> release"
verdict() { # what, then the command that checks it
  local what=$1
  shift
  if "$@" >>"$results/release.log" 2>&1; then
    echo "ok: $what"
    passed=$((passed + 1))
  else
    echo "!! release: $what"
    failed=$((failed + 1))
  fi
}
clone=$root/build/release-check
rm -rf "$clone"
zip_listing() { unzip -Z1 "$1"; }
expected_listing() { # docs/shipped-files.txt, inside the zip's folder
  sed -e 's/#.*//' -e '/^[[:space:]]*$/d' -e "s|^|$1/|" docs/shipped-files.txt
}
has_notices() { # every library linked in, with a phrase of its licence
  local n=$1
  grep -q "^OpenCV .*Apache License 2.0 and 3-clause BSD License" "$n" && grep -q "Apache License" "$n" &&
    grep -q "License Agreement" "$n" && grep -q "For Open Source Computer Vision Library" "$n" &&
    grep -q "^libpng " "$n" && grep -q "PNG Reference Library License" "$n" &&
    grep -q "^libjpeg-turbo " "$n" && grep -q "Independent JPEG Group" "$n" &&
    grep -q "^zlib " "$n" && grep -q "Jean-loup Gailly and Mark Adler" "$n" &&
    grep -q "^mingw-w64 runtime and winpthreads " "$n" && grep -q "winpthreads" "$n" &&
    grep -q "^GCC runtime libraries" "$n" && grep -q "GCC RUNTIME LIBRARY EXCEPTION" "$n" &&
    grep -q "Cwvpack.com, Pixseek.exe and Pixcheck.exe, and into the sample player" "$n"
}
# The notices check must see a holder go: the Mersenne Twister's taken out
# of a copy of the notices, it fails and names them.
notices_miss_a_holder() {
  local doctored=$results/notices-without-a-holder.txt out
  grep -v "Makoto Matsumoto and Takuji Nishimura" "$1" >"$doctored"
  if out=$(python3 scripts/notices.py check "$cache_dir" "$doctored"); then return 1; fi
  echo "$out"
  grep -q "holder 'Makoto Matsumoto and Takuji Nishimura' is not in the notices" <<<"$out"
}
same_programs() {
  local f
  for f in Cwvpack.exe Cwvpack.com Pixseek.exe Pixcheck.exe Cwvcom.dat Cwvcomu.dat; do
    cmp "$1/$f" "$2/$f" || return 1
  done
}
cache_dir=${CWV_CACHE_DIR:-/var/cache/$(cat "$root/cmake/deps-cache.txt")}
version=$(sed -n 's/^project(Cwvpack VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
commit=$(git rev-parse HEAD)
release_start=$SECONDS
if git clone -q "$root" "$clone" >>"$results/release.log" 2>&1 &&
  git -C "$clone" checkout -q --detach "$commit" &&
  "$clone/scripts/release.sh" >>"$results/release.log" 2>&1; then
  echo "ok: the release command in a fresh clone ($((SECONDS - release_start)) s)"
  passed=$((passed + 1))
  zip_file=$clone/build/release/Cwvpack-$version-win32.zip
  stage=$clone/build/release/stage/Cwvpack-$version
  unpacked=$clone/build/release/unpacked
  verdict "the zip holds what a user installs" diff <(zip_listing "$zip_file") <(expected_listing "Cwvpack-$version")
  verdict "a notice for each library linked in" has_notices "$stage/THIRD-PARTY-NOTICES.txt"
  verdict "the notices hold every holder and licence of the files compiled in" \
    python3 scripts/notices.py check "$cache_dir" "$stage/THIRD-PARTY-NOTICES.txt"
  verdict "the notices check fails when a holder is taken out" notices_miss_a_holder "$stage/THIRD-PARTY-NOTICES.txt"
  python3 scripts/check-release-docs.py docs/shipped-files.txt README.md docs/release-readme.ja.txt "$stage" |
    tee "$results/docs-check.txt" | grep -v '^ok: '
  read -r docs_ok docs_bad < <(sed -n 's/^docs-check: \([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' "$results/docs-check.txt")
  passed=$((passed + ${docs_ok:-0}))
  failed=$((failed + ${docs_bad:-1}))
  verdict "the checksums verify" bash -c "mkdir -p '$unpacked' && cd '$unpacked' && unzip -q -o '$zip_file' && cd Cwvpack-$version && sha256sum --quiet -c SHA256SUMS"
  verdict "programs and stubs built in two folders are byte-identical" same_programs "$stage" build/windows/dist
  # No shipped file names a folder of the build machine: the zip, its files,
  # the sample player inside each stub, deciphered, and the pages compiled
  # into the help (which holds them compressed).
  players=$clone/build/release/players
  mkdir -p "$players"
  for stub in Cwvcom Cwvcomu; do
    "$clone/build/release/windows/host/cwvstub" unpack "$unpacked/Cwvpack-$version/$stub.dat" "$players/$stub.player.exe" \
      --key-file "$unpacked/Cwvpack-$version/Cwvpack.ini" >>"$results/release.log" 2>&1
  done
  verdict "no shipped file names a folder of the build machine" python3 scripts/check-host-paths.py \
    --folder "$cache_dir" --folder "$root" --folder "$clone" "$zip_file" "$unpacked/Cwvpack-$version" "$players" \
    "$clone/build/release/windows/help/stage"
  # The same package made from build/windows, another folder and another
  # locale (the Wine runs above set LC_ALL): the same zip, byte for byte.
  local_zip=$root/build/release-local/${zip_file##*/}
  verdict "the release command on build/windows" bash -c "CWV_RELEASE_TREE='$root/build/windows' \
    CWV_RELEASE_DIR='$root/build/release-local' scripts/release.sh" &&
    verdict "the zip made from build/windows is byte-identical" cmp "$zip_file" "$local_zip"
  python3 scripts/check-pe.py "$stage" "$version" --epoch "$(git log -1 --format=%ct "$commit")" --readme README.md \
    --help-page "$clone/build/release/windows/help/configured/index.html" | tee "$results/pe-check.txt" | grep -v '^ok: '
  read -r pe_ok pe_bad < <(sed -n 's/^pe-check: \([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' "$results/pe-check.txt")
  passed=$((passed + ${pe_ok:-0}))
  failed=$((failed + ${pe_bad:-1}))
  echo "release: $(stat -c %s "$zip_file") bytes, $(zip_listing "$zip_file" | wc -l) files"
else
  echo "!! the release command failed in a fresh clone"
  tail -n 20 "$results/release.log"
  failed=$((failed + 1))
fi


echo "release-check: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
