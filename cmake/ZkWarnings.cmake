# Warnings on and fatal for the project's own targets only.
# -Wshadow=local is g++ only (clang has no local-only form); the g++ build in CI covers it.
# Two g++ 12 warnings of the optimiser are reported but not fatal, as they fire on correct code there:
# -Wnull-dereference inside inlined Boost.Asio and libstdc++ code and on the checked-Ref idiom
# (`if (ref) ref->X()`, two weak locks), -Wstringop-overflow on an atomic load past a [[noreturn]] throw.
# clang's -Wnull-dereference (a front-end check) stays an error; ASan checks real overflows.
function(zk_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wold-style-cast
    -Woverloaded-virtual -Wnull-dereference -Werror
    $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local -Wno-error=null-dereference -Wno-error=stringop-overflow>)
endfunction()
