/*
 * Builds the launcher entry file names and menu folder paths from brand strings. The product
 * folder nests inside the maker folder, and only the desktop name puts the publisher in front of
 * the product name.
 */
#include "install/Footprint.h"

#include "config/BrandStrings.h"

namespace install {

using config::LoadBrandString;

std::wstring DesktopShortcutName() {
  return LoadBrandString(config::IDS_PUBLISHER) + LoadBrandString(config::IDS_PRODUCT_NAME) +
         kShortcutExtension;
}

std::wstring LauncherShortcutName() {
  return LoadBrandString(config::IDS_PRODUCT_NAME) + kShortcutExtension;
}

std::wstring UninstallShortcutName() {
  return LoadBrandString(config::IDS_UNINSTALL_LINK) + kShortcutExtension;
}

std::wstring MakerMenuFolder(std::wstring const& programs) {
  return programs + L"/" + LoadBrandString(config::IDS_MAKER_FOLDER);
}

std::wstring ProductMenuFolder(std::wstring const& programs) {
  return MakerMenuFolder(programs) + L"/" + LoadBrandString(config::IDS_PRODUCT_NAME);
}

}  // namespace install
