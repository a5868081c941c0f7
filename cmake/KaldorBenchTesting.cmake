# Helpers to declare tests. Every test runs with a private HOME and XDG folders
# below the build tree, so it never touches the real user's files, and
# offscreen unless it asks for a real (Xvfb) display.

find_program(XVFB Xvfb)

# Time limits. A test's TIMEOUT (KB_TEST_TIMEOUT where it states none) is set
# for the plain build on a busy machine; in the sanitizer builds every limit is
# KB_SANITIZED_TIMEOUT_FACTOR times that, for a sanitizer on a busy machine.
set(KB_TEST_TIMEOUT 300)
if(KB_SANITIZE OR KB_SANITIZE_THREAD)
    set(KB_SANITIZED_TIMEOUT_FACTOR 3)
else()
    set(KB_SANITIZED_TIMEOUT_FACTOR 1)
endif()

# Every test labelled "tsan" is built by this target: `make test-tsan` builds it
# in the thread sanitizer's folder and runs `ctest -L tsan`.
if(NOT TARGET tsan_tests)
    add_custom_target(tsan_tests)
endif()

function(_kb_test_environment name out_var)
    set(home ${CMAKE_BINARY_DIR}/test-home/${name})
    file(MAKE_DIRECTORY ${home} ${home}/.config ${home}/.local/share ${home}/.cache ${home}/runtime ${home}/Documents)
    file(CHMOD ${home}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(${out_var}
        "HOME=${home}"
        "XDG_CONFIG_HOME=${home}/.config"
        "XDG_DATA_HOME=${home}/.local/share"
        "XDG_CACHE_HOME=${home}/.cache"
        "XDG_RUNTIME_DIR=${home}/runtime"
        "KB_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
        "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
        # Quoted: the sanitizers split their options at blanks as well as at
        # ':', and a checkout may lie in a folder such as "My Projects".
        "LSAN_OPTIONS=suppressions=\"${CMAKE_SOURCE_DIR}/cmake/lsan.supp\":print_suppressions=0"
        "TSAN_OPTIONS=suppressions=\"${CMAKE_SOURCE_DIR}/cmake/tsan.supp\":second_deadlock_stack=1"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
        "QT_LOGGING_RULES=qt.qpa.*=false")
    if(KB_SANITIZE_THREAD)
        # With TZ unset, every tzset() of the C library (Qt calls it before
        # each local time it works out) frees and copies its saved zone name
        # again, under the library's own lock, which the thread sanitizer does
        # not see: two threads that format local times look racing, and only
        # where the C library's debug symbols are missing does the report
        # lack the name a suppression could match. ":/etc/localtime" is the
        # zone the C library and Qt take when TZ is unset (UTC without that
        # file), so every time reads the same, and the name is copied once.
        list(APPEND ${out_var} "TZ=:/etc/localtime")
    endif()
    set(${out_var} "${${out_var}}" PARENT_SCOPE)
endfunction()

function(_kb_register_test name target xvfb timeout labels)
    _kb_test_environment(${name} env)
    if(xvfb)
        if(NOT XVFB)
            message(FATAL_ERROR "Xvfb is needed for ${name}")
        endif()
        # Each test gets a display of its own, so these run side by side.
        add_test(NAME ${name}
                 COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-xvfb.sh $<TARGET_FILE:${target}>)
        list(APPEND env "QT_QPA_PLATFORM=xcb")
        # The X display's GL driver allocates for itself and is unloaded
        # before exit, so its leaks reach LeakSanitizer without a symbol to
        # suppress them by: these few tests run without the leak check.
        list(TRANSFORM env REPLACE "^ASAN_OPTIONS=detect_leaks=1" "ASAN_OPTIONS=detect_leaks=0")
        list(APPEND labels xvfb)
    else()
        add_test(NAME ${name} COMMAND ${target})
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    if(NOT timeout)
        set(timeout ${KB_TEST_TIMEOUT})
    endif()
    math(EXPR timeout "${timeout} * ${KB_SANITIZED_TIMEOUT_FACTOR}")
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${timeout})
    if(labels)
        set_tests_properties(${name} PROPERTIES LABELS "${labels}")
    endif()
    if("tsan" IN_LIST labels)
        add_dependencies(tsan_tests ${target})
    endif()
endfunction()

# kb_add_qtest(<name> SOURCES <files...> [LIBS <targets...>] [XVFB] [TIMEOUT <s>] [LABELS <labels...>])
# One Qt Test executable, linked with the application libraries. LABELS tsan
# puts it into the thread sanitizer pass: keep that for tests whose threads
# hand over through locks the sanitizer sees (plain threads, std::mutex, the
# long-task posts), not through Qt's event queue, since Debian's Qt is not
# built with the thread sanitizer and its hand-offs are invisible to it.
function(kb_add_qtest name)
    cmake_parse_arguments(ARG "XVFB" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    qt_add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
    target_link_libraries(${name} PRIVATE kb_testsupport Qt6::Test ${ARG_LIBS})
    _kb_register_test(${name} ${name} "${ARG_XVFB}" "${ARG_TIMEOUT}" "${ARG_LABELS}")
endfunction()

# kb_add_quicktest(<name> [QML_DIR <dir> | QML_FILES <files...>] [SOURCES <setup.cpp...>] [XVFB] [TIMEOUT <s>]
#                  [LABELS <labels...>])
# A Qt Quick Test runner over every tst_*.qml of QML_DIR (default: the current
# folder), or over the QML_FILES named, so that the tests of several pages sit
# in the folder of those pages with a runner and a set-up each; with a
# QApplication and the KaldorBench module. A SOURCES file may register a setup
# hook with KB_QUICK_TEST_SETUP (tests/support/QuickTestSetup.h).
function(kb_add_quicktest name)
    cmake_parse_arguments(ARG "XVFB" "TIMEOUT;QML_DIR" "SOURCES;LIBS;LABELS;QML_FILES" ${ARGN})
    if(ARG_QML_FILES)
        set(qml_tests)
        foreach(file IN LISTS ARG_QML_FILES)
            get_filename_component(file ${file} ABSOLUTE)
            list(APPEND qml_tests ${file})
        endforeach()
        list(LENGTH qml_tests count)
        if(count EQUAL 1)
            # The runner takes a single file in place of a folder.
            set(ARG_QML_DIR ${qml_tests})
        else()
            # The runner reads one folder: one of links to the files named.
            set(ARG_QML_DIR ${CMAKE_CURRENT_BINARY_DIR}/${name}_qml)
            file(REMOVE_RECURSE ${ARG_QML_DIR})
            file(MAKE_DIRECTORY ${ARG_QML_DIR})
            foreach(file IN LISTS qml_tests)
                get_filename_component(base ${file} NAME)
                file(CREATE_LINK ${file} ${ARG_QML_DIR}/${base} SYMBOLIC)
            endforeach()
        endif()
    else()
        if(NOT ARG_QML_DIR)
            set(ARG_QML_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        endif()
        file(GLOB qml_tests CONFIGURE_DEPENDS ${ARG_QML_DIR}/tst_*.qml)
    endif()
    qt_add_executable(${name} ${CMAKE_SOURCE_DIR}/tests/support/quicktest_main.cpp ${ARG_SOURCES} ${qml_tests})
    set_source_files_properties(${qml_tests} PROPERTIES HEADER_FILE_ONLY TRUE)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
    target_compile_definitions(${name} PRIVATE
        KB_QUICK_TEST_NAME="${name}" KB_QUICK_TEST_DIR="${ARG_QML_DIR}")
    target_link_libraries(${name} PRIVATE kb_testsupport Qt6::QuickTest ${ARG_LIBS})
    _kb_register_test(${name} ${name} "${ARG_XVFB}" "${ARG_TIMEOUT}" "${ARG_LABELS}")
endfunction()

# kb_add_bench(<name> SOURCES <files...> [LIBS <targets...>])
# A Google Benchmark executable; `make bench` runs them all.
function(kb_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    qt_add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/bin)
    target_link_libraries(${name} PRIVATE kaldorbench_windows benchmark::benchmark ${ARG_LIBS})
    # Some benchmarks only load QML pages: keep the libraries whose loading
    # registers the KaldorBench module.
    target_link_options(${name} PRIVATE "LINKER:--no-as-needed")
    add_dependencies(benchmarks ${name})
endfunction()
