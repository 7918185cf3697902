# The browser build (emscripten): the same program, with the web backend in place
# of SDL2, linked to a .js + .wasm pair that our own page loads. The top-level
# CMakeLists.txt includes this file before its folders and calls
# vantrel_web_targets() after them.
#
# VANTREL_WEB_THREADS builds for cross-origin isolated pages: the HAL devices draw
# on Web Workers. Without it the program runs on the page's one thread.
option(VANTREL_WEB_THREADS "Browser build with threads (needs a cross-origin isolated page)" ON)

# No SDL2 here: the web backend shows the program (emscripten's own SDL2 would be
# downloaded at build time).
set(CMAKE_DISABLE_FIND_PACKAGE_SDL2 ON)

# CMake knows no whole-archive link for this platform; wasm-ld takes the same
# flags as the GNU linker. The backends and Direct3D register themselves from
# static initialisers, so their archives must be linked whole.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# The SSE2 kernels compile to WebAssembly SIMD.
add_compile_options(-msimd128 -msse2)
# The shared warning set names a few GCC-only forms.
add_compile_options(-Wno-unknown-warning-option)
if(VANTREL_WEB_THREADS)
  add_compile_options(-pthread)
  add_link_options(-pthread)
endif()

function(vantrel_web_targets)
  if(TARGET vantrel)
    if(VANTREL_WEB_THREADS)
      set(WEB_OUTPUT vantrel-mt)
      # The workers are made before main starts: a worker made later only starts
      # once the page's thread returns to the browser, which a drawing thread
      # waiting for its helpers never does.
      target_link_options(vantrel PRIVATE "-sPTHREAD_POOL_SIZE=Math.min(navigator.hardwareConcurrency||2,16)"
                          -sINITIAL_MEMORY=512MB)
    else()
      set(WEB_OUTPUT vantrel-st)
      target_link_options(vantrel PRIVATE -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB)
    endif()
    set_target_properties(vantrel PROPERTIES OUTPUT_NAME ${WEB_OUTPUT} SUFFIX ".js")
    # The Win32-style main loop yields to the browser once per frame (ASYNCIFY).
    # Static data starts at 64 KB, as on Windows, where no pointer lies below it:
    # resource names tell a number from a string that way (MAKEINTRESOURCE), and a
    # name placed lower would be taken for a number.
    target_link_options(vantrel PRIVATE -sGLOBAL_BASE=65536 -sASYNCIFY -sASYNCIFY_STACK_SIZE=262144
                        -sENVIRONMENT=web,worker -sMODULARIZE=1 -sEXPORT_NAME=createVantrel
                        -sEXPORTED_RUNTIME_METHODS=FS,callMain -sFORCE_FILESYSTEM=1 -sINVOKE_RUN=0 -sEXIT_RUNTIME=1)
  endif()
endfunction()
