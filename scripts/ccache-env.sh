# Sourced by the build scripts: compiler caching that also hits in a fresh clone of the repository.
# Sets $launcher to the CMake arguments that put ccache in front of the compilers (when installed).
export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
# Debug builds embed the build folder; hashing it would miss the cache in every fresh clone.
export CCACHE_NOHASHDIR=1
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$PWD")}
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
