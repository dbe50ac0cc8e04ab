# exports_test.sh LIBRARY HEADER_FOLDER: the library exports what its headers declare, and nothing else.
set -eu
exported=$(nm -D --defined-only -C "$1" | cut -d' ' -f3- | grep -v '^__odr_asan' |
    sed -E 's/^(vtable|typeinfo|typeinfo name) for //; s/(::|\[|\().*//' | sort -u)
declared=$(cat "$2"/*.h | grep -v '^#' | tr '\n' ' ' | sed -E 's/QF_(API|EXPORT)/\n&/g' |
    sed -nE 's/^QF_(API|EXPORT)( HX_NORETURN| __attribute__\(\([a-z]*\)\))? ([^(;{[]*[ *])?([A-Za-z_0-9]+) ?[(;{[].*/\4/p' |
    sort -u)
difference=$(printf '%s\n%s\n' "$exported" "$declared" | sort | uniq -u)
[ -z "$difference" ] || { printf 'only exported, or only declared:\n%s\n' "$difference"; exit 1; }
