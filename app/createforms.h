#pragma once

// Creates the main form (and runs its FormCreate), then every other form and frame in the order of
// the start-up, each into its global pointer, and records them all. Runs once.
void CreateAllForms();
