// Writes the bundle's Contents/Resources/moduleinfo.json from the built module itself: it loads
// the module, asks its factory for the vendor, the flags and every class, and writes them in the
// VST 3 module-info format. A host reads this file instead of loading the module, so it must say
// exactly what the module says; reading it from the module keeps the two from drifting apart.
//
// Usage: tsr_moduleinfo MODULE OUT.json NAME
// It links nothing of JUCE: only the SDK's interface headers, so it starts at once (under wine
// too, where the Windows build runs it).

#include <pluginterfaces/base/ipluginbase.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if defined(_WIN32)
  #include <windows.h>
#else
  #include <dlfcn.h>
#endif

namespace
{
using namespace Steinberg;

using GetFactoryProc = IPluginFactory* (PLUGIN_API*) ();

/** The module's own entry and exit calls around the factory's use, as a host makes them. */
class LoadedModule
{
public:
    explicit LoadedModule (const std::string& path)
    {
#if defined(_WIN32)
        handle = LoadLibraryA (path.c_str());
#else
        handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
        if (handle == nullptr)
            return;

#if defined(_WIN32)
        if (auto* init = reinterpret_cast<bool (*)()> (symbol ("InitDll")))
            entered = init();
#else
        if (auto* entry = reinterpret_cast<bool (*) (void*)> (symbol ("ModuleEntry")))
            entered = entry (handle);
#endif
    }

    ~LoadedModule()
    {
        if (handle == nullptr)
            return;

#if defined(_WIN32)
        if (auto* exit = reinterpret_cast<bool (*)()> (symbol ("ExitDll")); exit != nullptr && entered)
            exit();
        FreeLibrary (static_cast<HMODULE> (handle));
#else
        if (auto* exit = reinterpret_cast<bool (*)()> (symbol ("ModuleExit")); exit != nullptr && entered)
            exit();
        dlclose (handle);
#endif
    }

    LoadedModule (const LoadedModule&) = delete;
    LoadedModule& operator= (const LoadedModule&) = delete;

    bool isOpen() const { return handle != nullptr && entered; }

    void* symbol (const char* name) const
    {
#if defined(_WIN32)
        return reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (handle), name));
#else
        return dlsym (handle, name);
#endif
    }

private:
    void* handle = nullptr;
    bool entered = false;
};

std::string quoted (const std::string& text)
{
    std::string out = "\"";
    for (const unsigned char c : text)
    {
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += static_cast<char> (c);
        }
        else if (c < 0x20)
        {
            char escape[8];
            std::snprintf (escape, sizeof (escape), "\\u%04x", c);
            out += escape;
        }
        else
        {
            out += static_cast<char> (c);
        }
    }
    return out + "\"";
}

std::string fixedText (const char8* text, size_t size) { return std::string (text, strnlen (text, size)); }

/** The class ID as its four 32-bit words in hexadecimal, the same on every platform: on Windows
    the SDK stores the first two words in the byte order of a COM GUID. */
std::string classId (const TUID id)
{
    const auto byte = [&] (int i) { return static_cast<uint32> (static_cast<unsigned char> (id[i])); };
    uint32 words[4];
#if COM_COMPATIBLE
    words[0] = byte (0) | byte (1) << 8 | byte (2) << 16 | byte (3) << 24;
    words[1] = byte (4) << 16 | byte (5) << 24 | byte (6) | byte (7) << 8;
#else
    words[0] = byte (0) << 24 | byte (1) << 16 | byte (2) << 8 | byte (3);
    words[1] = byte (4) << 24 | byte (5) << 16 | byte (6) << 8 | byte (7);
#endif
    words[2] = byte (8) << 24 | byte (9) << 16 | byte (10) << 8 | byte (11);
    words[3] = byte (12) << 24 | byte (13) << 16 | byte (14) << 8 | byte (15);
    char text[40];
    std::snprintf (text, sizeof (text), "%08X%08X%08X%08X", words[0], words[1], words[2], words[3]);
    return text;
}

/** "Instrument|Sampler" as a list of its parts. */
std::string subCategories (const std::string& joined)
{
    std::string out = "[";
    std::istringstream parts (joined);
    std::string part;
    bool first = true;
    while (std::getline (parts, part, '|'))
    {
        if (part.empty())
            continue;
        out += (first ? "" : ", ") + quoted (part);
        first = false;
    }
    return out + "]";
}

std::string flag (bool on) { return on ? "true" : "false"; }

std::string describeClasses (IPluginFactory& factory, std::string& moduleVersion)
{
    IPluginFactory2* factory2 = nullptr;
    if (factory.queryInterface (IPluginFactory2_iid, reinterpret_cast<void**> (&factory2)) != kResultOk)
        factory2 = nullptr;

    std::string out = "[";
    const int32 count = factory.countClasses();
    for (int32 i = 0; i < count; ++i)
    {
        if (PClassInfo plain; factory.getClassInfo (i, &plain) == kResultOk
                              && std::strcmp (plain.category, "Plugin Compatibility Class") == 0)
        {
            // Its answer is a stream this writer does not read; a module with one must not get
            // a description that leaves it out.
            std::fprintf (stderr, "tsr_moduleinfo: the module declares compatibility, which this writer cannot describe\n");
            std::exit (1);
        }

        std::string entry;
        if (PClassInfo2 info; factory2 != nullptr && factory2->getClassInfo2 (i, &info) == kResultOk)
        {
            const auto version = fixedText (info.version, PClassInfo2::kVersionSize);
            if (moduleVersion.empty())
                moduleVersion = version;
            entry = "    {\n"
                    "      \"CID\": " + quoted (classId (info.cid)) + ",\n"
                    "      \"Category\": " + quoted (fixedText (info.category, PClassInfo::kCategorySize)) + ",\n"
                    "      \"Name\": " + quoted (fixedText (info.name, PClassInfo::kNameSize)) + ",\n"
                    "      \"Vendor\": " + quoted (fixedText (info.vendor, PClassInfo2::kVendorSize)) + ",\n"
                    "      \"Version\": " + quoted (version) + ",\n"
                    "      \"SDKVersion\": " + quoted (fixedText (info.sdkVersion, PClassInfo2::kVersionSize)) + ",\n"
                    "      \"Sub Categories\": " + subCategories (fixedText (info.subCategories, PClassInfo2::kSubCategoriesSize)) + ",\n"
                    "      \"Class Flags\": " + std::to_string (info.classFlags) + ",\n"
                    "      \"Cardinality\": " + std::to_string (info.cardinality) + ",\n"
                    "      \"Snapshots\": []\n"
                    "    }";
        }
        else if (PClassInfo plain; factory.getClassInfo (i, &plain) == kResultOk)
        {
            entry = "    {\n"
                    "      \"CID\": " + quoted (classId (plain.cid)) + ",\n"
                    "      \"Category\": " + quoted (fixedText (plain.category, PClassInfo::kCategorySize)) + ",\n"
                    "      \"Name\": " + quoted (fixedText (plain.name, PClassInfo::kNameSize)) + ",\n"
                    "      \"Cardinality\": " + std::to_string (plain.cardinality) + ",\n"
                    "      \"Snapshots\": []\n"
                    "    }";
        }
        else
        {
            continue;
        }
        out += (out.size() > 1 ? ",\n" : "\n") + entry;
    }

    if (factory2 != nullptr)
        factory2->release();

    return out + (out.size() > 1 ? "\n  ]" : "]");
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: tsr_moduleinfo MODULE OUT.json NAME\n");
        return 2;
    }

    LoadedModule module (argv[1]);
    const auto getFactory = module.isOpen() ? reinterpret_cast<GetFactoryProc> (module.symbol ("GetPluginFactory")) : nullptr;
    IPluginFactory* factory = getFactory != nullptr ? getFactory() : nullptr;
    if (factory == nullptr)
    {
        std::fprintf (stderr, "tsr_moduleinfo: %s is no VST 3 module\n", argv[1]);
        return 1;
    }

    PFactoryInfo info;
    const bool haveInfo = factory->getFactoryInfo (&info) == kResultOk;
    std::string version;
    const auto classes = describeClasses (*factory, version);
    factory->release();

    if (! haveInfo)
    {
        std::fprintf (stderr, "tsr_moduleinfo: the factory of %s does not describe itself\n", argv[1]);
        return 1;
    }

    // The module offers no compatibility class (describeClasses stops at one): it replaces no
    // earlier plug-in.
    std::string json = "{\n"
                       "  \"Name\": " + quoted (argv[3]) + ",\n"
                       "  \"Version\": " + quoted (version) + ",\n"
                       "  \"Factory Info\": {\n"
                       "    \"Vendor\": " + quoted (fixedText (info.vendor, PFactoryInfo::kNameSize)) + ",\n"
                       "    \"URL\": " + quoted (fixedText (info.url, PFactoryInfo::kURLSize)) + ",\n"
                       "    \"E-Mail\": " + quoted (fixedText (info.email, PFactoryInfo::kEmailSize)) + ",\n"
                       "    \"Flags\": {\n"
                       "      \"Unicode\": " + flag ((info.flags & PFactoryInfo::kUnicode) != 0) + ",\n"
                       "      \"Classes Discardable\": " + flag ((info.flags & PFactoryInfo::kClassesDiscardable) != 0) + ",\n"
                       "      \"Component Non Discardable\": " + flag ((info.flags & PFactoryInfo::kComponentNonDiscardable) != 0) + "\n"
                       "    }\n"
                       "  },\n"
                       "  \"Compatibility\": [],\n"
                       "  \"Classes\": " + classes + "\n"
                       "}\n";

    const std::string temporary = std::string (argv[2]) + ".part";
    {
        std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
        out << json;
        if (! out.flush())
        {
            std::fprintf (stderr, "tsr_moduleinfo: cannot write %s\n", argv[2]);
            return 1;
        }
    }
    std::remove (argv[2]);
    if (std::rename (temporary.c_str(), argv[2]) != 0)
    {
        std::fprintf (stderr, "tsr_moduleinfo: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
