# Checks that the render tool left every picture of the look gallery, of the editor and of its
# overlays (the paper look, every state of the update dialog, every About page) in DIR: each
# subject in both screen themes at scales 1 and 2 (the editor as the Windows window shows it
# the same as the editor), in DIR/chassis the editor and the PAD page
# and in DIR/pages the whole editor on each of its six pages and with the large sequencer layer
# open, at the scales 0.6, 1 and 1.6; each a PNG file (by its signature) of some size.
set(count 0)
function(check_picture file)
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "Missing ${file}")
    endif()
    file(SIZE "${file}" bytes)
    file(READ "${file}" signature LIMIT 8 HEX)
    if(bytes LESS 1000 OR NOT signature STREQUAL "89504e470d0a1a0a")
        message(FATAL_ERROR "${file} is not a PNG picture (${bytes} bytes, starts ${signature})")
    endif()
endfunction()
foreach(theme color lcd)
    foreach(subject specimen painters relief faces knobs controls menus keys jobstrip display editor question paper
            update-available update-downloading update-downloaded update-setup-open update-install-failed
            update-failed about-about about-legal about-licences
            pads pads-slots pads-instrument
            padpage fxdrag fxcolor fxcoloradv fxdelay fxcomp
            sample-chop sample-trim sample-trim-editing sample-empty
            bankrow-pads bankrow-slots padmenu slotmenu
            sample-strip
            midipage projectpage helppage
            seqpage seqlayer seqlayer-undo display-loading
            transport-lit transport-dark page-pad page-fx page-seq page-midi page-project page-help)
        foreach(scale 1 2)
            check_picture("${DIR}/${subject}-${theme}-${scale}x.png")
            math(EXPR count "${count} + 1")
        endforeach()
    endforeach()
    # The editor as the Windows window shows it (painted into a back buffer of that window's
    # layout) is the editor, pixel for pixel, so its file is the same byte for byte.
    foreach(scale 1 2)
        set(windows "${DIR}/editor-windows-window-${theme}-${scale}x.png")
        check_picture("${windows}")
        math(EXPR count "${count} + 1")
        file(SHA256 "${windows}" shown)
        file(SHA256 "${DIR}/editor-${theme}-${scale}x.png" painted)
        if(NOT shown STREQUAL painted)
            message(FATAL_ERROR "${windows} is not the editor's own picture")
        endif()
    endforeach()
    foreach(subject editor padpage)
        foreach(scale 0.6 1 1.6)
            check_picture("${DIR}/chassis/${subject}-${theme}-${scale}x.png")
            math(EXPR count "${count} + 1")
        endforeach()
    endforeach()
    foreach(subject page-pad page-fx page-seq page-midi page-project page-help seqlayer)
        foreach(scale 0.6 1 1.6)
            check_picture("${DIR}/pages/${subject}-${theme}-${scale}x.png")
            math(EXPR count "${count} + 1")
        endforeach()
    endforeach()
endforeach()
message(STATUS "${count} pictures in ${DIR}")
