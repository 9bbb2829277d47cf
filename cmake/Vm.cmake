# Each test's time-out, so a modal dialog nobody answers fails its test. It is a test property, which ctest's
# --timeout does not override: a slower build (the sanitizers) sets its own here.
set(VM_TEST_TIMEOUT 120 CACHE STRING "Time-out of each test in seconds")

# vm_add_test(NAME <name> SOURCES <files...> LIBS <targets...>)
# One Qt Test executable, registered with CTest, run offscreen.
function(vm_add_test)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    target_compile_definitions(${T_NAME} PRIVATE VM_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                                 VM_BINARY_DIR="${PROJECT_BINARY_DIR}")
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${VM_TEST_TIMEOUT})
endfunction()

# vm_glob_sources(<var> <patterns...>): the files of the current folder matching the patterns, found again at every
# build (CONFIGURE_DEPENDS). With Ninja, a target's AUTOMOC step re-runs only when a file it read last time changes,
# and a file the glob finds later is not among them: its class would never be moc'd ("undefined reference to
# vtable" until the *_autogen folder is deleted). The folder's CMake files are among them, so the list found is kept
# in a file that the folder includes, rewritten only when the list changes.
function(vm_glob_sources var)
    list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE patterns)
    file(GLOB found CONFIGURE_DEPENDS ${patterns})
    set(record ${CMAKE_CURRENT_BINARY_DIR}/${var}_found.cmake)
    list(TRANSFORM found PREPEND "# " OUTPUT_VARIABLE lines)
    list(JOIN lines "\n" content)
    set(old_content "")
    if(EXISTS ${record})
        file(READ ${record} old_content)
    else()
        # A build folder from before the record: its moc steps run once more to take it in.
        file(GLOB stamps ${CMAKE_CURRENT_BINARY_DIR}/*_autogen/timestamp)
        if(stamps)
            file(REMOVE ${stamps})
        endif()
    endif()
    if(NOT old_content STREQUAL "${content}\n")
        file(WRITE ${record} "${content}\n")
    endif()
    include(${record})
    set(${var} ${found} PARENT_SCOPE)
endfunction()

# vm_glob_library(<name> <deps...>): a static library of every source in the current folder, linked to those of
# the given targets that exist. Several people add files to these folders at once; nobody edits this list.
function(vm_glob_library name)
    vm_glob_sources(sources *.cpp *.h *.qrc)
    if(NOT sources)
        return()
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC Qt6::Widgets Qt6::Sql Qt6::Network Qt6::PrintSupport Qt6::Core5Compat)
    foreach(dep IN LISTS ARGN)
        if(TARGET ${dep})
            target_link_libraries(${name} PUBLIC ${dep})
        endif()
    endforeach()
endfunction()

# CI and scripts/test turn these on: a warning fails the build; the sanitizer build catches memory and undefined
# behaviour faults. Set here, before the areas are added, so every target gets them.
option(VM_WERROR "Treat compiler warnings as errors" OFF)
if(VM_WERROR)
    add_compile_options(-Werror)
endif()
option(VM_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VM_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# vm_glob_tests(<libs...>): one test per Test*.cpp of the current folder, each linked to the given targets and
# taking the folder's headers (fixtures). Several people add tests to these folders at once; nobody edits a list.
function(vm_glob_tests)
    vm_glob_sources(test_sources Test*.cpp)
    vm_glob_sources(test_headers *.h)
    foreach(source IN LISTS test_sources)
        get_filename_component(name ${source} NAME_WE)
        vm_add_test(NAME ${name} SOURCES ${source} ${test_headers} LIBS ${ARGN})
    endforeach()
endfunction()
