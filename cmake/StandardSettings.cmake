# Flags shared by every target of the project.

# Numbers must not depend on the CPU: no fused multiply-add contraction anywhere.
add_compile_options(-ffp-contract=off)

if(TRAVOY_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings for the project's own code (linked privately, so tests and benchmarks
# get them too, but third-party headers included as system headers do not). They
# are errors with TRAVOY_WERROR, as in the presets and CI; a plain build keeps
# them warnings, since other compilers and optimisation levels warn where the
# presets' do not (GCC 12 at -O3 gives -Wrestrict false positives inside
# std::string).
add_library(travoy_warnings INTERFACE)
target_compile_options(travoy_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Wunused
  -Woverloaded-virtual -Wdouble-promotion -Wformat=2)
if(TRAVOY_WERROR)
  target_compile_options(travoy_warnings INTERFACE -Werror)
endif()
