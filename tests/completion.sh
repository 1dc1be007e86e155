#!/usr/bin/env bash
# The bash completion offers what a user types next: the command, then its options, then
# picture files.
set -u
. "$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
touch "$dir/shot.png" "$dir/notes.txt" "$dir/demo.webm"
failed=0
expect() { # words... -- expected
    local words=() want
    while [ "$1" != -- ]; do words+=("$1"); shift; done
    shift; want=$*
    COMP_WORDS=("${words[@]}"); COMP_CWORD=$((${#words[@]} - 1)); COMPREPLY=()
    _orv
    local got="${COMPREPLY[*]}"
    if [ "$got" != "$want" ]; then echo "completing '${words[*]}': got '$got', want '$want'"; failed=1; fi
}
expect orv ca -- capture
expect orv --v -- --version
expect orv capture --f -- --full-screen
expect orv capture --c -- --clipboard
expect orv capture --region "" --
expect orv capture "$dir/" -- "$dir/shot.png"
expect orv re -- record
expect orv record --s -- --stop
expect orv record --f -- --full-screen --fps
expect orv record --duration "" --
expect orv record "$dir/d" -- "$dir/demo.webm"
expect orv record "$dir/n" --
exit $failed
