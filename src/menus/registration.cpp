// Registration of the menus' scripts, with what each needs of its scene. One line per
// field and handler; each group of scripts keeps its lines together.
#include "menus/registration.h"

#include "menus/control_change.h"
#include "menus/load.h"
#include "menus/load2.h"
#include "menus/sound_off.h"
#include "menus/volumeoff.h"
#include "platform/registry.h"

namespace terminus {

void menus::registerAll(Registry& r) {
  using rules::required;

  // -- loading screens and the sound and control toggles --------------------------------
  r.add<Load>("Load")
      .field("loading", &Load::loading, required)
      .field("main", &Load::main, required);
  r.add<load2>("load2")
      .field("loading", &load2::loading, required)
      .field("volumeofff", &load2::volumeofff, required)
      .handler("wait", &load2::wait);
  r.add<volumeoff>("volumeoff")
      .field("volumeOff", &volumeoff::volumeOff)
      .handler("volumeofF", &volumeoff::volumeofF)
      .handler("volumeon", &volumeoff::volumeon);
  r.add<SoundOff>("SoundOff");
  r.add<Control_change>("Control_change")
      .handler("changeControl", &Control_change::changeControl)
      .property("controlnum", [](const Control_change& c) { return c.controlSetting(); });
}

}  // namespace terminus
