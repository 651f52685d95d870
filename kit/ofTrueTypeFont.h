#pragma once
// Text in a TrueType or OpenType face, rasterised once into a texture.

#include <memory>
#include <string>

class ofTrueTypeFont {
public:
    ofTrueTypeFont();
    ~ofTrueTypeFont();
    ofTrueTypeFont(const ofTrueTypeFont&) = delete;
    ofTrueTypeFont& operator=(const ofTrueTypeFont&) = delete;

    // path relative to the data folder; dpi 0 means 96. A file that cannot be
    // loaded leaves the font unable to draw, with one console line.
    // fullCharacterSet adds the codes 127 to 255 to the printable ASCII ones.
    // makeContours and simplifyAmt are accepted and ignored: text is only
    // ever drawn from the rasterised glyphs.
    bool loadFont(const std::string& path, int size, bool antialiased = true,
                  bool fullCharacterSet = false, bool makeContours = false,
                  float simplifyAmt = 0.3f, int dpi = 0);
    bool isLoaded() const;
    // x and the baseline y, tinted by the current colour.
    void drawString(const std::string& text, float x, float y);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
