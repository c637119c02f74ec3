#pragma once
// The module's own pictures for its controls: the navigator's buttons ("DBN_PRIMERO" ...
// "DBN_REFRESCAR") and the date button ("Fecha"), each 50 x 25 with two glyphs (normal and
// disabled) side by side. Registered as bitmap resources on first use.

void RegisterControlsBitmaps();
