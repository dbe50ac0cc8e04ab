# What qfhost prints, and the code that it ends with.
set -u
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/a.lua :: b.d"
script="$folder/a.lua :: b.d/my.script"
failures=0

# expect CODE PATTERN ARGUMENT...
expect() {
    code=$1 pattern=$2
    shift 2
    output=$("$QFHOST" "$@" 2>&1)
    actual=$?
    case $actual:$output in
    $code:$pattern) ;;
    *)
        printf 'qfhost %s\nexpected %s: %s\ngot %s: %s\n\n' "$*" "$code" "$pattern" "$actual" "$output"
        failures=$((failures + 1))
        ;;
    esac
}

# runs CODE PATTERN SOURCE [ARG...]
runs() {
    printf '%s\n' "$3" >"$script"
    code=$1 pattern=$2
    shift 3
    expect "$code" "$pattern" $mode "$script" "$@"
}

expect 2 'usage: qfhost *'
expect 2 'usage: qfhost *' --unknown "$script"

echo 'return "beside"' >"$folder/a.lua :: b.d/Beside.lua"
echo 'require("HxHost").exit(9)' >"$folder/a.lua :: b.d/Quitter.lua"

for mode in '' --main; do
    expect 2 'qfhost: cannot open *No such file or directory' $mode "$folder/missing.lua"
    expect 2 'qfhost: cannot read *Is a directory' $mode "$folder"
    runs 0 'one,--two words' 'io.write(table.concat(require("HxHost").args, ","))' one '--two words'
    runs 0 'beside' 'require "QFCloseSupport" print((require "Beside"))'
    runs 1 'qfhost: *my.script:1: broken?stack traceback:*' 'error "broken"'
    runs 1 'qfhost: table: *stack traceback:*' 'error {}'
    runs 1 'qfhost: *my.script:1: unexpected symbol*' ')'
    runs 7 'flushed' 'io.write "flushed" pcall(require("HxHost").exit, 7) io.write "too late"'
    runs 1 '*an exit code is from 0 to 255*' 'require("HxHost").exit(256)'
    runs 9 '' 'require("HxHost").stayAlive() package.loaded.kept = require("QFMessagingProcessor").createForId "Quitter.lua"'
done

exit $failures
