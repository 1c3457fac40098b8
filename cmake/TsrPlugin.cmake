# JUCE's plug-in wrappers, compiled into our own targets: the shared JUCE library already
# holds the modules (with VST3 hosting, so the wrapper takes only the SDK's headers), and the
# wrapper sources need the plug-in's identity as JucePlugin_ definitions.

set(TSR_PLUGIN_CLIENT_DIR "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
if(NOT EXISTS "${TSR_PLUGIN_CLIENT_DIR}")
    get_target_property(TSR_JUCE_MODULE_PATH juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(TSR_PLUGIN_CLIENT_DIR "${TSR_JUCE_MODULE_PATH}/juce_audio_plugin_client")
endif()

add_library(tsr_plugin_identity INTERFACE)
target_compile_definitions(tsr_plugin_identity INTERFACE
    JucePlugin_Name="ovrix Tessara"
    JucePlugin_Desc="ovrix Tessara"
    JucePlugin_Manufacturer="ovrix."
    JucePlugin_ManufacturerWebsite=""
    JucePlugin_ManufacturerEmail=""
    JucePlugin_ManufacturerCode=0x54737269   # 'Tsri'
    JucePlugin_PluginCode=0x54735461         # 'TsTa'
    JucePlugin_IsSynth=1
    JucePlugin_WantsMidiInput=1
    JucePlugin_ProducesMidiOutput=1
    JucePlugin_IsMidiEffect=0
    JucePlugin_EditorRequiresKeyboardFocus=1
    JucePlugin_Version=${PROJECT_VERSION}
    JucePlugin_VersionString="${PROJECT_VERSION}"
    JucePlugin_VersionCode=0x10605
    JucePlugin_VSTUniqueID=JucePlugin_PluginCode
    JucePlugin_VSTCategory=kPlugCategSynth
    JucePlugin_Vst3Category="Instrument|Sampler"
    JucePlugin_Vst3ComponentFlags=0
    JucePlugin_AUMainType=0
    JucePlugin_AUSubType=JucePlugin_PluginCode
    JucePlugin_AUExportPrefix=TessaraAU
    JucePlugin_AUExportPrefixQuoted="TessaraAU"
    JucePlugin_AUManufacturerCode=JucePlugin_ManufacturerCode
    JucePlugin_CFBundleIdentifier=com.ovrix.Tessara
    JucePlugin_AAXIdentifier=com.ovrix.Tessara
    JucePlugin_AAXManufacturerCode=JucePlugin_ManufacturerCode
    JucePlugin_AAXProductId=JucePlugin_PluginCode
    JucePlugin_AAXCategory=0
    JucePlugin_AAXDisableBypass=0
    JucePlugin_AAXDisableMultiMono=0
    JucePlugin_IAAType=0
    JucePlugin_IAASubType=JucePlugin_PluginCode
    JucePlugin_IAAName="ovrix: Tessara"
    JucePlugin_VSTNumMidiInputs=16
    JucePlugin_VSTNumMidiOutputs=16
    JucePlugin_ARAContentTypes=0
    JucePlugin_ARATransformationFlags=0
    JucePlugin_ARAFactoryID="com.ovrix.Tessara.factory"
    JucePlugin_ARADocumentArchiveID="com.ovrix.Tessara.aradocumentarchive.${PROJECT_VERSION}"
    JucePlugin_ARACompatibleArchiveIDs=""
    JucePlugin_Enable_ARA=0
    JucePlugin_Enable_IAA=0
    JucePlugin_Build_VST=0
    JucePlugin_Build_AU=0
    JucePlugin_Build_AUv3=0
    JucePlugin_Build_AAX=0
    JucePlugin_Build_LV2=0
    JucePlugin_Build_Unity=0
    JUCE_VST3_CAN_REPLACE_VST2=0)

# The programs the setup program ships write a map of their link into <build>/linkmaps: the
# archives it names decide which licence texts ship with them (setup/app/licences.py).
set(TSR_LINK_MAP_DIR "${PROJECT_BINARY_DIR}/linkmaps")
file(MAKE_DIRECTORY "${TSR_LINK_MAP_DIR}")
function(tsr_link_map target)
    target_link_options(${target} PRIVATE "LINKER:-Map=${TSR_LINK_MAP_DIR}/${target}.map")
endfunction()

# The Windows build runs some of its own programs while it builds (the module's description, the
# manual's pictures): under wine, in one prefix of the build folder's own, made once and kept,
# apart from the test runs' prefixes, which start anew each time.
set(TSR_BUILD_WINE_PREFIX "${PROJECT_BINARY_DIR}/wine-prefix-build")
