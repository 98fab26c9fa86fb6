#include "update/UpdateRules.h"

#include "platform/Text.h"

namespace update {

bool OffersUpdate(std::wstring_view answer) {
  return answer.size() > 5 && platform::LeadingDecimal(answer) >= 0;
}

bool IsDownloadComplete(std::int32_t have, std::int32_t got, std::int32_t total) {
  return static_cast<std::int64_t>(have) + got == total;
}

}  // namespace update
