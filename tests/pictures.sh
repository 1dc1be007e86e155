#!/usr/bin/env bash
# The pictures in resources/ are what make-pictures draws: it draws them again into a
# folder of its own, and every file it writes must equal the committed one byte for byte.
# PNG bytes follow zlib's compressor, so another zlib may call for drawing them anew.
# Usage: pictures.sh PYTHON GENERATOR (the committed files are beside GENERATOR).
set -u
python=$1 generator=$2
resources=$(dirname "$generator")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$python" "$generator" "$out" || { echo "make-pictures failed"; exit 1; }
failed=0 count=0
while IFS= read -r -d '' file; do
    name=${file#"$out"/}
    count=$((count + 1))
    if [ ! -f "$resources/$name" ]; then
        echo "$name: drawn, but not in $resources"
        failed=1
    elif ! cmp -s "$file" "$resources/$name"; then
        echo "$name: differs from the committed file"
        failed=1
    fi
done < <(find "$out" -type f -print0 | sort -z)
[ "$count" -gt 0 ] || { echo "make-pictures wrote nothing"; failed=1; }
echo "$count pictures compared"
exit $failed
