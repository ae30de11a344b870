#include "network/change_log_reply.h"

#include <string>

#include "network/xml_reader.h"

namespace {

cWString ReplyText(const std::string& utf8) {
    return MultiByteToWString(utf8.c_str(), 1);
}

} // namespace

int32_t ReadChangeLogReply(const nXml::cDocument& document, cWString* newestVersion,
                           std::vector<cChangeLogSection>* sections) {
    sections->clear();
    *newestVersion = cWString();
    const nXml::cElement* root = document.Root();
    if (root == nullptr || root->name != "root")
        return nChangeLogReply::kNoErrorElement;
    const nXml::cElement* error = root->FirstChild("error");
    if (error == nullptr)
        return nChangeLogReply::kNoErrorElement;
    int32_t code = 0;
    if (!error->IntAttribute("code", &code))
        return nChangeLogReply::kNoErrorCode;
    if (code != 0)
        return nChangeLogReply::kServerError;
    const nXml::cElement* update = root->FirstChild("update");
    if (update == nullptr)
        return nChangeLogReply::kNoUpdateElement;
    int32_t exists = 0;
    if (!update->IntAttribute("exists", &exists))
        return nChangeLogReply::kNoExistsFlag;
    if (exists != 1)
        return 0;
    const std::string* version = update->Attribute("version");
    if (version == nullptr)
        return nChangeLogReply::kNoNewestVersion;
    std::vector<cChangeLogSection> read;
    read.reserve(16);
    for (const auto& child : update->children) {
        if (child->name != "section")
            continue;
        const std::string* sectionVersion = child->Attribute("version");
        if (sectionVersion == nullptr)
            continue;
        cChangeLogSection section;
        section.version = ReplyText(*sectionVersion);
        if (const std::string* link = child->Attribute("link"))
            section.link = ReplyText(*link);
        section.entries.reserve(16);
        for (const auto& entry : child->children) {
            const nXml::cElement* title = entry->FirstChild("title");
            const nXml::cElement* description = entry->FirstChild("description");
            if (title == nullptr || description == nullptr)
                continue;
            section.entries.push_back({ReplyText(title->text), ReplyText(description->text)});
        }
        read.push_back(std::move(section));
    }
    *newestVersion = ReplyText(*version);
    *sections = std::move(read);
    return 0;
}
