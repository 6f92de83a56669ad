# Sourced by the build scripts: compile through ccache when it is there. Paths are taken relative
# to the source tree, so that another checkout of the same sources reuses the compiled objects.
CACHE_FLAGS=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD"
  # The debug information's working folder would otherwise keep every checkout's objects apart.
  export CCACHE_NOHASHDIR=1
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/vovuzozo-ccache}"
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
  # The precompiled headers are made in the same build: without these the cache would refuse
  # every object that uses one (the header is newer than the cache's own checks allow).
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  CACHE_FLAGS=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
