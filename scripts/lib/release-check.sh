#!/usr/bin/env bash
# The release checks of the test command: the release command in a fresh
# clone of HEAD, what its zip holds, and the programs' headers and resources
# read from the files. Prints "ok: ..." or "!! ..." per check and ends with
# "release-check: N passed, N failed"; exits non-zero on any failure.
#   scripts/lib/release-check.sh <results folder>
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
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
# The notices check, its self-test and the notices Pixseek.exe carries, on
# the link maps of a build tree (linkmaps/programs.txt names them).
programs_of() { mapfile -t programs <"$1/linkmaps/programs.txt"; }
notices_hold_what_is_linked() { # tree notices
  programs_of "$1"
  python3 scripts/lib/notices.py check "$cache_dir" "$2" "${programs[@]}"
}
pixseek_carries_its_notices() { # tree Pixseek.exe
  local embedded=$results/pixseek-notices.txt
  python3 scripts/lib/notices.py embedded "$2" "$embedded" &&
    python3 scripts/lib/notices.py check "$cache_dir" "$embedded" "Pixseek.exe=$1/linkmaps/Pixseek.map" &&
    diff <(python3 scripts/lib/notices.py linked "$cache_dir" "Pixseek.exe=$1/linkmaps/Pixseek.map") \
      <(python3 scripts/lib/notices.py linked "$cache_dir" "Pixseek.exe=$1/linkmaps/pixseek_link_probe.map")
}
# Notepad before Windows 10 runs LF-only lines together. (The notices' mark
# and encoding are read back under Wine: tests/win/release.)
ends_lines_with_crlf() { # files...
  local f
  for f in "$@"; do
    [ -s "$f" ] && ! grep -q $'[^\r]$' "$f" && ! grep -q $'^$' "$f" || { echo "$f: a line without CR LF"; return 1; }
  done
}
same_programs() {
  local f
  for f in Cwvpack.exe Cwvpack.com Pixseek.exe Pixcheck.exe Cwvcom.dat Cwvcomu.dat; do
    cmp "$1/$f" "$2/$f" || return 1
  done
}
cache_dir=${CWV_CACHE_DIR:-/var/cache/$(cat "$root/cmake/deps-cache.txt")}
version=$(eval "$(cmake -P cmake/product.cmake)"; echo "$CWV_VERSION")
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
  ctree=$clone/build/release/windows
  verdict "the notices hold every holder, licence text and required statement of what the programs link, and nothing else" \
    notices_hold_what_is_linked "$ctree" "$stage/THIRD-PARTY-NOTICES.txt"
  programs_of "$ctree"
  python3 scripts/lib/notices.py selftest "$cache_dir" "$stage/THIRD-PARTY-NOTICES.txt" "${programs[@]}" |
    tee "$results/notices-selftest.txt" | grep -v '^ok: '
  read -r st_ok st_bad < <(sed -n 's/^notices-selftest: \([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' "$results/notices-selftest.txt")
  passed=$((passed + ${st_ok:-0}))
  failed=$((failed + ${st_bad:-1}))
  verdict "Pixseek.exe carries the notices of what it links (the probe links what it links)" \
    pixseek_carries_its_notices "$ctree" "$stage/Pixseek.exe"
  verdict "the notices, the licence, the read-me and the checksums end their lines with CR LF" \
    ends_lines_with_crlf "$stage/THIRD-PARTY-NOTICES.txt" "$stage/LICENSE.txt" "$stage/README.txt" "$stage/SHA256SUMS"
  python3 scripts/lib/check-release-docs.py docs/shipped-files.txt docs/release.md docs/release-readme.ja.txt "$stage" |
    tee "$results/docs-check.txt" | grep -v '^ok: '
  read -r docs_ok docs_bad < <(sed -n 's/^docs-check: \([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' "$results/docs-check.txt")
  passed=$((passed + ${docs_ok:-0}))
  failed=$((failed + ${docs_bad:-1}))
  verdict "the checksums verify" bash -c "mkdir -p '$unpacked' && cd '$unpacked' && unzip -q -o '$zip_file' && cd Cwvpack-$version && sha256sum --quiet -c SHA256SUMS"
  verdict "programs and stubs built in two folders are byte-identical" same_programs "$stage" build/windows/dist
  # No shipped file names a folder of the build machine: the zip, its files,
  # the sample player inside each stub, deciphered, and the pages compiled
  # into the help (which holds them compressed).
  # The players inside the stubs, deciphered as the converter deciphers them:
  # under the key phrase that Cwvpack.ini sets, each a complete executable.
  players=$clone/build/release/players
  mkdir -p "$players"
  player_args=()
  for stub in Cwvcom Cwvcomu; do
    verdict "$stub.dat deciphers under Cwvpack.ini's key phrase to a complete player" \
      "$ctree/host/cwvstub" unpack "$unpacked/Cwvpack-$version/$stub.dat" "$players/$stub.player.exe" \
      --key-file "$unpacked/Cwvpack-$version/Cwvpack.ini"
    player_args+=(--player "$stub.dat=$players/$stub.player.exe")
  done
  verdict "a wrong key phrase deciphers no player and writes nothing" bash -c "printf 'Wrong Phrase\n' >'$players/wrong.txt' &&
    ! '$ctree/host/cwvstub' unpack '$unpacked/Cwvpack-$version/Cwvcom.dat' '$players/wrong.exe' --key-file '$players/wrong.txt' &&
    [ ! -e '$players/wrong.exe' ]"
  verdict "no shipped file names a folder of the build machine" python3 scripts/lib/check-host-paths.py \
    --folder "$cache_dir" --folder "$root" --folder "$clone" "$zip_file" "$unpacked/Cwvpack-$version" "$players" \
    "$clone/build/release/windows/help/stage"
  # The same package made from build/windows, another folder and another
  # locale (the Wine runs above set LC_ALL): the same zip, byte for byte.
  local_zip=$root/build/release-local/${zip_file##*/}
  verdict "the release command on build/windows" bash -c "CWV_RELEASE_TREE='$root/build/windows' \
    CWV_RELEASE_DIR='$root/build/release-local' scripts/release.sh" &&
    verdict "the zip made from build/windows is byte-identical" cmp "$zip_file" "$local_zip"
  # A checkout that made this release, after a new commit, makes the zip
  # that a fresh clone of that commit makes.
  used_checkout_matches_a_fresh_clone() {
    local later=$(($(git -C "$clone" log -1 --format=%ct) + 86400)) fresh=$root/build/release-check-fresh
    GIT_COMMITTER_DATE="@$later" GIT_AUTHOR_DATE="@$later" git -C "$clone" -c user.name=check \
      -c user.email=check@invalid commit -q --allow-empty -m "a later commit" &&
      "$clone/scripts/release.sh" &&
      ! cmp -s "$zip_file" "$results/first.zip" &&
      rm -rf "$fresh" && git clone -q "$clone" "$fresh" && "$fresh/scripts/release.sh" &&
      cmp "$zip_file" "$fresh/build/release/${zip_file##*/}"
  }
  cp "$zip_file" "$results/first.zip"
  python3 scripts/lib/check-pe.py "$stage" "$version" --epoch "$(git log -1 --format=%ct "$commit")" --readme README.md \
    --help-page "$clone/build/release/windows/help/configured/index.html" "${player_args[@]}" --license LICENSE |
    tee "$results/pe-check.txt" | grep -v '^ok: '
  read -r pe_ok pe_bad < <(sed -n 's/^pe-check: \([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' "$results/pe-check.txt")
  passed=$((passed + ${pe_ok:-0}))
  failed=$((failed + ${pe_bad:-1}))
  echo "release: $(stat -c %s "$zip_file") bytes, $(zip_listing "$zip_file" | wc -l) files"
  verdict "a used checkout's release after a new commit equals a fresh clone's" used_checkout_matches_a_fresh_clone
else
  echo "!! the release command failed in a fresh clone"
  tail -n 20 "$results/release.log"
  failed=$((failed + 1))
fi


echo "release-check: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
