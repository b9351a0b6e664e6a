# Warnings on and fatal for the project's own targets only.
# -Wshadow=local is g++ only (clang has no local-only form); the g++ build in CI covers it.
# g++ 12's optimiser-driven -Wnull-dereference fires on correct code (inlined Boost.Asio and libstdc++,
# and the checked-Ref idiom `if (ref) ref->X()`), so only clang's front-end check is on;
# -Wstringop-overflow and -Wrestrict (part of -Wall) are reported but not fatal for the same reason
# (g++ 12 misreads std::string copies at -O2). ASan checks real overflows.
function(zk_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wold-style-cast
    -Woverloaded-virtual -Werror
    $<$<CXX_COMPILER_ID:Clang>:-Wnull-dereference>
    $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local -Wno-error=stringop-overflow -Wno-error=restrict>)
endfunction()
