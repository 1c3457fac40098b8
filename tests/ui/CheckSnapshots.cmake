# Checks that the render tool left every picture of the look gallery and of the editor in DIR:
# each subject in both screen themes at scales 1 and 2, each a PNG file (by its signature) of
# some size.
foreach(subject specimen painters relief faces editor)
    foreach(theme color lcd)
        foreach(scale 1 2)
            set(file "${DIR}/${subject}-${theme}-${scale}x.png")
            if(NOT EXISTS "${file}")
                message(FATAL_ERROR "Missing ${file}")
            endif()
            file(SIZE "${file}" bytes)
            file(READ "${file}" signature LIMIT 8 HEX)
            if(bytes LESS 1000 OR NOT signature STREQUAL "89504e470d0a1a0a")
                message(FATAL_ERROR "${file} is not a PNG picture (${bytes} bytes, starts ${signature})")
            endif()
        endforeach()
    endforeach()
endforeach()
message(STATUS "20 pictures in ${DIR}")
