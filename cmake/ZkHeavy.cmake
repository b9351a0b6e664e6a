# A few translation units, built on Boost.Beast and Asio, take 2 to 3 GB each to compile, three times an
# ordinary one. They are compiled in a Ninja pool of one job per 8 GB of the machine's memory, so that a build
# at -j$(nproc) on 8 cores and 24 GB stays within memory, even beside another build. A pool is a target
# property, so each target's heavy units go into an object library of their own.
# A new heavy unit (the build's peak memory in CI's summary shows one) goes into ZK_HEAVY_SOURCES.
set(ZK_HEAVY_SOURCES
  src/engine/net/WebSocketConnection.cpp
  tools/localbackend/WebSocketSession.cpp
  tools/localbackend/rooms/RoomTransport.cpp
  tests/localbackend/BeastClient.cpp)

cmake_host_system_information(RESULT ZK_MEMORY_MB QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR ZK_HEAVY_JOBS "${ZK_MEMORY_MB} / 8192")
if(ZK_HEAVY_JOBS LESS 1)
  set(ZK_HEAVY_JOBS 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS zk_heavy_compile=${ZK_HEAVY_JOBS})

# Links of the test executables with the sanitizers' runtime and debug information take 1 to 2 GB each; at
# -j$(nproc) dozens of them would run at once at the end of a build. One link per 4 GB of memory.
math(EXPR ZK_LINK_JOBS "${ZK_MEMORY_MB} / 4096")
if(ZK_LINK_JOBS LESS 1)
  set(ZK_LINK_JOBS 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS zk_link=${ZK_LINK_JOBS})
set(CMAKE_JOB_POOL_LINK zk_link)

# zk_take_heavy(SOURCES_VAR HEAVY_VAR): moves the heavy units of the list SOURCES_VAR (absolute paths) into
# the list HEAVY_VAR.
function(zk_take_heavy sources_var heavy_var)
  set(kept)
  set(heavy)
  foreach(src IN LISTS ${sources_var})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
    if(rel IN_LIST ZK_HEAVY_SOURCES)
      list(APPEND heavy ${src})
    else()
      list(APPEND kept ${src})
    endif()
  endforeach()
  set(${sources_var} ${kept} PARENT_SCOPE)
  set(${heavy_var} ${heavy} PARENT_SCOPE)
endfunction()

# zk_heavy_objects(TARGET DEPS SOURCES...): compiles SOURCES in the heavy pool with the usage requirements of
# DEPS and links their objects into TARGET. Nothing when SOURCES is empty.
function(zk_heavy_objects target deps)
  if(NOT ARGN)
    return()
  endif()
  add_library(${target}_heavy OBJECT ${ARGN})
  target_link_libraries(${target}_heavy PUBLIC ${deps})
  set_property(TARGET ${target}_heavy PROPERTY JOB_POOL_COMPILE zk_heavy_compile)
  zk_warnings(${target}_heavy)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    target_link_libraries(${target} PUBLIC ${target}_heavy)
  else()
    target_link_libraries(${target} PRIVATE ${target}_heavy)
  endif()
endfunction()
