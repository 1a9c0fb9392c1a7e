# Shared set-up for ./scripts/demo and ./scripts/test: installs what a fresh
# machine lacks (system packages, the Python 3.12 venv, pip packages).
# Idempotent: a second run only checks.  Sourced, not executed.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VENV="$ROOT/.venv"
SYSTEM_PACKAGES=(bison libgmp-dev libicu-dev libgtest-dev cmake ninja-build ccache g++ katex nodejs)

log() { printf '==> %s\n' "$*" >&2; }
die() { printf 'error: %s\n' "$*" >&2; exit 1; }

ensure_system_packages() {
  local missing=()
  for pkg in "${SYSTEM_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  command -v apt-get >/dev/null || die "missing system packages (${missing[*]}) and no apt-get to install them"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  log "installing system packages: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}

find_python312() {
  local candidate
  if command -v pyenv >/dev/null; then
    candidate="$(pyenv root)/versions"
    for dir in "$candidate"/3.12*; do
      [ -x "$dir/bin/python3.12" ] && { echo "$dir/bin/python3.12"; return 0; }
    done
  fi
  for candidate in python3.12 python3; do
    if command -v "$candidate" >/dev/null &&
       "$candidate" -c 'import sys; sys.exit(sys.version_info[:2] != (3, 12))' 2>/dev/null; then
      command -v "$candidate"; return 0
    fi
  done
  return 1
}

ensure_venv() {
  if [ ! -x "$VENV/bin/python" ] ||
     ! "$VENV/bin/python" -c 'import sys; sys.exit(sys.version_info[:2] != (3, 12))' 2>/dev/null; then
    local python
    python="$(find_python312)" || die "no Python 3.12 interpreter found (install one with 'pyenv install 3.12')"
    log "creating $VENV with $python"
    rm -rf "$VENV"
    "$python" -m venv "$VENV"
  fi
  local stamp="$VENV/.requirements-installed"
  if [ ! -f "$stamp" ] || [ "$ROOT/scripts/requirements-dev.txt" -nt "$stamp" ]; then
    log "installing Python packages"
    "$VENV/bin/python" -m pip install -q --upgrade pip
    "$VENV/bin/python" -m pip install -q -r "$ROOT/scripts/requirements-dev.txt"
    touch "$stamp"
  fi
}

# ccache keys on paths relative to the checkout, so fresh clones reuse it.
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1
export CMAKE_GENERATOR=Ninja

# Builds the module as `pip install .` does, in the build tree given first
# (kept between runs, so that rebuilds are incremental), and installs it into
# the venv.  Further arguments go to pip.  pip -v shows the build's progress.
install_module() {
  local build_dir="$1"
  shift
  log "building the zentrope module in ${build_dir#"$ROOT"/} and installing it into .venv"
  "$VENV/bin/python" -m pip install -v --no-build-isolation --config-settings=build-dir="$build_dir" "$@" "$ROOT"
}

setup_all() {
  ensure_system_packages
  ensure_venv
}
