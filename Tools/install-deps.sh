#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the game need.
# Run as root (or through sudo) on Debian 12.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  exec sudo "$0" "$@"
fi
packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev lld git
  # libraries
  libsdl2-dev libsdl2-mixer-dev zlib1g-dev libglm-dev libstb-dev
  libfreetype-dev libharfbuzz-dev
  libvulkan-dev libspirv-cross-c-shared-dev
  # shaders
  glslc spirv-tools
  # the game's vector fonts (copied into Assets at build time)
  fonts-jetbrains-mono fonts-bebas-neue
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the physics benchmark only: Box2D is the anchor it measures against
  libbox2d-dev
  # watching the game's window from outside (its frames, as X damage)
  libxdamage-dev
  # running on a software GPU in a virtual display
  mesa-vulkan-drivers vulkan-validationlayers vulkan-tools xvfb xauth
)
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${packages[@]}"
