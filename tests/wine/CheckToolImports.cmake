# Checks that the tools that draw nothing import none of the GUI's system libraries: each start
# of one under wine would load and set up Direct3D, fonts and the common dialogs, which cost
# several times the tool's own run, and the tests start these tools hundreds of times.
# Usage: cmake -DOBJDUMP=<objdump> -DTOOLS="<program>;<program>..." -P CheckToolImports.cmake
cmake_minimum_required(VERSION 3.22)
set(gui_libraries GDI32.dll dxgi.dll comdlg32.dll OLEAUT32.dll IMM32.dll)
foreach(tool IN LISTS TOOLS)
    execute_process(COMMAND "${OBJDUMP}" -p "${tool}" OUTPUT_VARIABLE headers RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${OBJDUMP} could not read ${tool}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
    list(TRANSFORM imports REPLACE "^DLL Name: " "")
    if(NOT "KERNEL32.dll" IN_LIST imports)
        message(FATAL_ERROR "No imports read from ${tool}: ${imports}")
    endif()
    foreach(library IN LISTS gui_libraries)
        if(library IN_LIST imports)
            message(FATAL_ERROR "${tool} imports ${library}: it links JUCE's GUI")
        endif()
    endforeach()
    message(STATUS "${tool}: ${imports}")
endforeach()
