# The Debian packages the game needs to build, test and run. Sourced by ./test and ./play.

POMORA_PACKAGES=(
    build-essential cmake ninja-build pkg-config git
    nlohmann-json3-dev libssl-dev libsqlite3-dev libcurl4-openssl-dev libcpp-httplib-dev libpng-dev
    libgtest-dev libgmock-dev libbenchmark-dev openssl
    libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev libasound2-dev
    fontconfig libfontconfig-dev fonts-noto-cjk fonts-noto-color-emoji
    xvfb xauth xdotool
    python3 valgrind  # bench/run and its instruction counts
)

pomora_missing_packages() {
    local missing=()
    for pkg in "${POMORA_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    echo "${missing[@]:-}"
}

pomora_install_packages() {
    local missing
    missing=$(pomora_missing_packages)
    [[ -z "$missing" ]] && return 0
    if [[ $(id -u) -eq 0 ]]; then
        echo "Installing: $missing"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        # shellcheck disable=SC2086
        apt-get install -y -qq --no-install-recommends $missing
    else
        echo "These Debian packages are missing. Install them with:"
        echo "  sudo apt-get install -y $missing"
        exit 1
    fi
}
