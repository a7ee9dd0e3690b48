#!/usr/bin/env bash
# Every text fxen marks for translation has its Russian translation in po/ru.po.
set -euo pipefail
root=$1
template=$(mktemp)
trap 'rm -f "$template"' EXIT
xgettext --from-code=UTF-8 -C --keyword=Translate --keyword=N_ --no-location -o "$template" "$root"/cli/*.cpp
msgcmp "$root/po/ru.po" "$template"
echo "catalog complete"
