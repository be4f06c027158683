# The hardening Debian builds its packages with (dpkg-buildflags on Debian 12, plus BIND_NOW and
# PIE), for every program of the build: tests and benchmarks run what the package ships.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
add_link_options(-Wl,-z,relro -Wl,-z,now)

# Fortified calls need the optimiser (glibc warns without it, which -Werror turns into an error),
# and the sanitizers' own checks of those calls do not see through the fortified wrappers.
# TONLOTTO_FORTIFIED tells the package's test (1 or 0, for the build's configuration).
if(TONLOTTO_SANITIZE OR TONLOTTO_TSAN OR TONLOTTO_FUZZ)
  set(TONLOTTO_FORTIFIED 0)
else()
  set(TONLOTTO_FORTIFIED $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
  add_compile_definitions($<${TONLOTTO_FORTIFIED}:_FORTIFY_SOURCE=2>)
endif()
