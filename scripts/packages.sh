# Debian 12 packages the build and the tests need.
QUORVANE_PACKAGES=(g++ cmake ninja-build pkg-config qtbase5-dev qtbase5-dev-tools
  libqt5svg5 libqwt-qt5-dev libssl-dev zlib1g-dev libbenchmark-dev tzdata
  fontconfig fonts-dejavu-core  # offscreen widget tests render text
  openssl  # the TLS tests make a throw-away certificate authority
  clang-14 libclang-rt-14-dev llvm)  # fuzz targets: libFuzzer, ASan, UBSan, symbolizer

quorvane_install_packages() {
  local missing=() p
  for p in "${QUORVANE_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}
