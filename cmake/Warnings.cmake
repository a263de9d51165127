# Warnings of every target of ours; third-party headers come in as system headers.
function(pomora_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-align -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough
)
  # g++ 12 reports std::string copies at -O3 as overlapping (a known false positive).
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
  if(POMORA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
