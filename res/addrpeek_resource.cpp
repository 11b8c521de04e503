// addrpeek's version resource; the values come from the build (res/version.cmake).
#include "addrpeek_resource.h"

namespace {

constexpr uint32_t kOsWindows32 = 0x00000004;
constexpr uint32_t kTypeApplication = 0x00000001;

}  // namespace

VersionResource AddrpeekVersionResource() {
  VersionResource resource;
  // The same four numbers, major first, go into both versions of the fixed part, so file and
  // product version cannot differ there.
  const uint16_t version[4] = {ADDRPEEK_VERSION_MAJOR, ADDRPEEK_VERSION_MINOR,
                               ADDRPEEK_VERSION_PATCH, ADDRPEEK_VERSION_TWEAK};
  for (int i = 0; i < 4; ++i) {
    resource.file_version[i] = version[i];
    resource.product_version[i] = version[i];
  }
  resource.file_os = kOsWindows32;
  resource.file_type = kTypeApplication;
  // No string here sets stated_length, so it keeps its default of -1 and the writer states the
  // value's characters plus the terminating zero.
  resource.tables.push_back({ADDRPEEK_RES_TABLE,
                             {
                                 {"ProductName", ADDRPEEK_RES_PRODUCT_NAME},
                                 {"ProductVersion", ADDRPEEK_VERSION},
                                 {"FileVersion", ADDRPEEK_VERSION},
                                 {"FileDescription", ADDRPEEK_RES_FILE_DESCRIPTION},
                                 {"InternalName", ADDRPEEK_RES_INTERNAL_NAME},
                                 {"OriginalFilename", ADDRPEEK_RES_ORIGINAL_FILENAME},
                                 {"LegalCopyright", ""},
                                 {"LegalTrademarks", ""},
                                 {"CompanyName", ADDRPEEK_RES_COMPANY_NAME},
                                 {"Comments", ADDRPEEK_RES_COMMENTS},
                             }});
  // The code page takes the high half, the reverse of a table key: language 0x0410 with code page
  // 0x04E4 gives 0x04E40410, while the key reads 041004E4.
  resource.translations.push_back((uint32_t{ADDRPEEK_RES_CODE_PAGE} << 16) | ADDRPEEK_RES_LANGUAGE);
  return resource;
}
