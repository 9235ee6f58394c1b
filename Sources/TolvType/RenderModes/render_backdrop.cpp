/*
 * Settles the backdrop of a render from an environment variable or, without one, from the
 * settings. A name is checked before it overrides anything, so an unrecognised one leaves the
 * settings untouched.
 */
#include "TolvType/RenderModes/render_backdrop.h"

#include <cstdlib>
#include <string>

#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Base/raw_values.h"
#include "TolvCore/Settings/ime_settings.h"

namespace tolv::app::RenderBackdrop {

std::optional<core::Backdrop> apply(std::ostream& out) {
  const char* variable = std::getenv("TOLV_RENDER_BACKDROP");
  // getenv gives null for an unset variable, from which a string must not be built; unset and
  // empty become one case.
  const std::string name = variable ? variable : "";
  const auto settings = core::ImeSettings::shared();
  if (name.empty()) return settings->get(core::SettingsKey::backdrop);
  const auto backdrop = core::fromRawValue<core::Backdrop>(name);
  if (!backdrop) {
    out << "✗ TOLV_RENDER_BACKDROP=" << name << " 无法识别(可用:";
    // Empty before the first name and a space from then on, so the list has no stray space at
    // either end.
    const char* separator = "";
    for (const auto known : core::allCases<core::Backdrop>()) {
      out << separator << core::rawValue(known);
      separator = " ";
    }
    out << ")\n";
    return std::nullopt;
  }
  settings->defaults().setArgumentValue(core::SettingsKey::backdrop.key, name);
  return backdrop;
}

}  // namespace tolv::app::RenderBackdrop
