# One interface target carries the compiler settings that every target of ours shares.
add_library(korvane_options INTERFACE)
target_compile_features(korvane_options INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(korvane_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wold-style-cast
                                                 -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-qual)
if(KORVANE_SANITIZE)
    # AddressSanitizer and UndefinedBehaviorSanitizer; any undefined behaviour stops the test.
    set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_compile_options(korvane_options INTERFACE ${sanitizers})
    target_link_options(korvane_options INTERFACE ${sanitizers})
endif()
if(KORVANE_WERROR)
    target_compile_options(korvane_options INTERFACE -Werror)
    target_compile_definitions(korvane_options INTERFACE _GLIBCXX_ASSERTIONS)
endif()
# Qt strings in the program are built from explicit Latin-1 conversions only: text from files is
# bytes. Tests may write plain string literals.
add_library(korvane_strict_strings INTERFACE)
target_compile_definitions(korvane_strict_strings INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
