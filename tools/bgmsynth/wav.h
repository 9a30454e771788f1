#pragma once

#include <string>
#include <vector>

// Writes mono 16-bit PCM; samples in [-1, 1] (anything beyond is clamped). Throws
// std::runtime_error naming the file when it cannot be written whole.
void writeWav(const std::string& path, const std::vector<double>& samples, int rate);
