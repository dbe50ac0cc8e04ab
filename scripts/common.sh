# Shared by the scripts of this folder.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# need_packages GROUP...: installs what is missing of those groups of packages.txt.
need_packages() {
    local wanted installed missing
    wanted=$(awk -v groups=" $* " 'NF == 2 && index(groups, " " $1 " ") { print $2 }' "$root/scripts/packages.txt")
    # shellcheck disable=SC2086
    installed=$(dpkg-query -W -f '${db:Status-Status} ${Package}\n' $wanted 2>/dev/null |
        awk '$1 == "installed" { print $2 }' || true)
    mapfile -t missing < <(comm -23 <(sort -u <<<"$wanted") <(sort -u <<<"$installed"))
    ((${#missing[@]})) || return 0

    echo "Installing missing packages: ${missing[*]}" >&2
    local apt=(env DEBIAN_FRONTEND=noninteractive apt-get -qq -y -o DPkg::Lock::Timeout=300)
    ((EUID == 0)) || apt=(sudo "${apt[@]}")
    "${apt[@]}" update >&2
    "${apt[@]}" install --no-install-recommends "${missing[@]}" >&2
}

# configure PRESET [ON]: prepares build/PRESET, with the tests if asked. Tests that are on stay on.
configure() {
    local preset=$1 tests=${2:-OFF}
    local folder=$root/build/$preset
    if [[ -f $folder/build.ninja ]]; then
        [[ $tests == ON ]] || return 0
        ! grep -q '^QUENDAL_TESTS:BOOL=ON' "$folder/CMakeCache.txt" || return 0
    fi
    cmake -S "$root" --preset "$preset" -DQUENDAL_TESTS="$tests" --log-level=WARNING >/dev/null
}

# build PRESET [TARGET]
build() {
    cmake --build "$root/build/$1" --target "${2:-all}"
}
