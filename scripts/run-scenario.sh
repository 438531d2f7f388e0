#!/usr/bin/env bash
# Runs one scenario test: NAME.scenario through apphost, transcript compared with NAME.expected.
# NAME.args (optional) holds extra command-line arguments; @WORK@ stands for a fresh work folder,
# into which NAME.d/ (optional) is copied first, and @SRC@ for the scenarios folder. The scenario runs in the
# work folder, so relative file URLs in it name files of NAME.d/.
set -euo pipefail
apphost=$1 dir=$2 name=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -d "$dir/$name.d" ] && cp -aL "$dir/$name.d/." "$work/"
args=()
if [ -f "$dir/$name.args" ]; then
    read -r -a args < <(sed -e "s|@WORK@|$work|g" -e "s|@SRC@|$dir|g" "$dir/$name.args")
fi
status=0
cp "$dir/$name.scenario" "$work/"
cd "$work"
"$apphost" "${args[@]}" "$name.scenario" >"$work/actual" 2>&1 || status=$?
echo "exit $status" >>"$work/actual"
diff -u "$dir/$name.expected" "$work/actual"
