#pragma once
// The icons are compiled into the library; a static library's resources must be
// registered by a call, which every widget that shows them makes first.

namespace App {

void ensureResources();

}  // namespace App
