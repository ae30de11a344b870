#include "app/web_access_link.h"

#include <string>
#include <vector>

#include "config/config_manager.h"
#include "foundation/file_path.h"
#include "foundation/whole_file.h"
#include "network/curl_web_transport.h"

namespace {

// A PEM certificate is a few kilobytes; anything much larger is not one.
constexpr int64_t kMaxRootCertificateBytes = 64 * 1024;
// The root the update check names with its certificate identifier.
constexpr int32_t kUpdateServerRoot = 1;

} // namespace

void InstallWebAccess() {
    static cCurlWebTransport* transport = new cCurlWebTransport();
    cFilePath path = cConfigManager::Get()->GetInstallFolder();
    path.AppendComponent(cWString(u"data"));
    path.AppendComponent(cWString(u"update_root.pem"));
    std::vector<char> bytes;
    if (ReadWholeFile(path, kMaxRootCertificateBytes, bytes) == 0)
        transport->SetTrustedCertificate(kUpdateServerRoot, std::string(bytes.begin(), bytes.end()));
    SetWebTransport(transport);
}
