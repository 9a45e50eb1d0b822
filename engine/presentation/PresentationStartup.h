#pragma once
// The presentation layer's share of the engine's start-up: its classes, the text styles and colour
// tags read during the configuration sequence, and the widgets' seams in the screens.

// Fills the engine's start-up hooks with this layer's work; the game calls it before the engine's
// load-time initialisation.
void InstallPresentationStartup();
