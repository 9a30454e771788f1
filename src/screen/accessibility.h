#pragma once
// The window's controls as assistive technology sees them: each text row by the text it shows
// (the shadows left out), the gauges as values from 0 to 600, the announcements as
// notifications. Installed once; Qt asks for these only while a screen reader is on.
namespace olvenna {

void installAccessibility();

} // namespace olvenna
