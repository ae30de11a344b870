#pragma once
// Forgets both folders' scans so that a test may scan other folders; the libraries already loaded stay loaded.
void ResetExternalModuleScans();
