// fuzz-deps: corvana_network
// The update server's reply comes from outside: the XML reader and the change-log reader must refuse what is not a
// well-formed reply within their bounds, never read past the bytes held, and leave no sections after a failure.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "network/change_log_reply.h"
#include "network/xml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nXml::cDocument document;
    if (document.Parse(reinterpret_cast<const char*>(data), size) != nXml::kXmlOk) {
        if (document.Root() != nullptr)
            std::abort(); // a refused document keeps nothing
        return 0;
    }
    cWString newest;
    std::vector<cChangeLogSection> sections;
    const int32_t result = ReadChangeLogReply(document, &newest, &sections);
    if (result != 0 && (!sections.empty() || !newest.IsEmpty()))
        std::abort(); // a failed reply leaves the sections and the newest version empty
    if (!sections.empty() && newest.IsEmpty())
        std::abort(); // sections only come with the newest version
    return 0;
}
