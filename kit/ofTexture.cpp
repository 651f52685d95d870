#include "ofTexture.h"

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <set>

#include "ofGLContext.h"
#include "ofGraphics.h"

using Pixels = ofPixels_<unsigned char>;

namespace {
const size_t kLevelsWorth = 16u << 20;
// What drawing has made since the upload queue last ran: it shares the frame's budget.
size_t madeByDrawing = 0;
size_t storageMade = 0;
}  // namespace

// The GL side of a picture, shared by the picture's copies: which bytes it
// holds (by their content id) and how far they are uploaded.
struct ofTexture::Object {
    GLuint name = 0;
    unsigned generation = 0;  // of the context that made the name
    int glWidth = 0;          // the storage GL holds for the name
    int glHeight = 0;
    uint64_t content = 0;  // the bytes it holds, or is being given
    int width = 0;
    int height = 0;
    int rowsMade = 0;
    // Its clear tiles: the bytes' own when they know them, else worked out
    // band by band as they are made (building).
    std::shared_ptr<const ofPixelsCoverage> coverage;
    std::shared_ptr<ofPixelsCoverage> building;
    // A drawn-only holder let go of its bytes: they may be here alone.
    bool bytesLetGo = false;
    // Read back while its context went; given to the next context and let go again.
    Pixels heldBack;

    ~Object();
    bool made() const {
        return content != 0 && rowsMade == height && name != 0 && generation == ofGLContextGeneration() &&
               ofGLHasContext();
    }
    void begin(uint64_t id, int w, int h) {
        content = id;
        width = w;
        height = h;
        rowsMade = 0;
        bytesLetGo = false;
        heldBack.clear();
    }
};

struct ofTexture::Impl {
    Pixels own;
    // What the texture shows: its own pixels, or its picture's.
    Pixels* source = &own;
    // The owner only draws the picture: its bytes go once the texture holds them...
    bool drawnOnly = false;
    // ...unless a pointer or reference to them was handed out.
    bool handedOut = false;
    std::shared_ptr<Object> object;

    int width() const { return source->isAllocated() ? source->getWidth() : letGo() ? object->width : 0; }
    int height() const { return source->isAllocated() ? source->getHeight() : letGo() ? object->height : 0; }
    bool letGo() const { return !source->isAllocated() && object && object->bytesLetGo; }
};

namespace {

using Object = ofTexture::Object;

// The textures that may hold their pictures' only bytes: read back before
// their context goes. Never destroyed: pictures held in statics still leave
// it at exit.
std::set<Object*>& soleHolders() {
    static auto* s = new std::set<Object*>;
    return *s;
}

// Brings the texture's GL side up to what it shows: new pixels get their own
// making (copies keep the texture of the pixels they show), and a let-go
// picture whose context went without handing its bytes back is made clear
// (with a line), not of whatever new memory holds.
void follow(ofTexture::Impl& t) {
    if (t.source->isAllocated()) {
        const uint64_t id = t.source->contentId();
        if (!t.object) t.object = std::make_shared<Object>();
        if (t.object->content != id) {
            if (t.object.use_count() > 1) t.object = std::make_shared<Object>();
            t.object->begin(id, t.source->getWidth(), t.source->getHeight());
        }
        return;
    }
    if (!t.letGo() || t.object->made() || t.object->heldBack.isAllocated()) return;
    Object& o = *t.object;
    std::cerr << "ofTexture: a picture's texture is gone with its context; its pixels read as clear\n";
    o.heldBack.allocate(o.width, o.height);
    o.heldBack.setContentId(o.content);
}

// The bytes the texture's next band comes from: the pixels it shows, or those
// held back for a new context; null when it is made or shows nothing. Asked
// after follow().
const Pixels* nextBytes(const ofTexture::Impl& t) {
    if (!t.object || t.object->made()) return nullptr;
    if (t.source->isAllocated()) return t.source;
    return t.letGo() && t.object->heldBack.isAllocated() ? &t.object->heldBack : nullptr;
}

// Once made: a drawn-only picture lets go of its bytes, and bytes read back
// for a new context go again.
void settle(ofTexture::Impl& t) {
    Object& o = *t.object;
    if (t.drawnOnly && !t.handedOut && t.source->isAllocated() && t.source->contentId() == o.content) {
        t.source->clear();
        o.bytesLetGo = true;
        soleHolders().insert(&o);
    }
    if (o.bytesLetGo && o.heldBack.isAllocated()) {
        soleHolders().insert(&o);
        o.heldBack.clear();
    }
}

// The storage the texture is still to be given in this context: its whole
// size. Software GL clears storage as it makes it, and fresh pages cost it
// far more than the bytes that go into them.
size_t freshStorage(const ofTexture::Impl& t) {
    const Object& o = *t.object;
    const bool has = o.name != 0 && o.generation == ofGLContextGeneration() && o.glWidth == o.width &&
                     o.glHeight == o.height;
    return has ? 0 : static_cast<size_t>(o.width) * o.height * 4;
}

// Uploads up to `budget` bytes (at least a row) of the texture and leaves it
// bound; what that cost: the bytes uploaded, or the storage made for them.
size_t uploadSome(ofTexture::Impl& t, size_t budget) {
    follow(t);
    const Pixels* bytes = nextBytes(t);
    if (!bytes) {
        if (t.object && t.object->made()) settle(t);
        return 0;
    }
    const size_t fresh = freshStorage(t);
    Object& o = *t.object;
    if (o.generation != ofGLContextGeneration() || o.name == 0) {
        // A name from a context that is gone is not ours to delete.
        glGenTextures(1, &o.name);
        o.generation = ofGLContextGeneration();
        o.glWidth = o.glHeight = 0;
        o.rowsMade = 0;
    }
    glBindTexture(GL_TEXTURE_RECTANGLE, o.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const int w = o.width, h = o.height;
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    const int rows = static_cast<int>(std::min<size_t>(static_cast<size_t>(h - o.rowsMade),
                                                       std::max<size_t>(1, budget / rowBytes)));
    const unsigned char* data = bytes->getPixels();
    const unsigned char* band = data + static_cast<size_t>(o.rowsMade) * rowBytes;
    if (o.glWidth != w || o.glHeight != h) {
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        const bool whole = o.rowsMade == 0 && rows == h;
        glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, whole ? data : nullptr);
        storageMade += static_cast<size_t>(h) * rowBytes;
        o.glWidth = w;
        o.glHeight = h;
        if (!whole) glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, o.rowsMade, w, rows, GL_RGBA, GL_UNSIGNED_BYTE, band);
    } else {
        glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, o.rowsMade, w, rows, GL_RGBA, GL_UNSIGNED_BYTE, band);
    }
    if (o.rowsMade == 0) {
        o.building.reset();
        if (bytes->coverageKnown()) {
            o.coverage = bytes->coverage();
        } else {
            o.building = std::make_shared<ofPixelsCoverage>();
            o.building->reset(w, h);
            o.coverage = o.building;
        }
    }
    if (o.building) o.building->addRows(data, o.rowsMade, o.rowsMade + rows);
    o.rowsMade += rows;
    if (o.rowsMade == h) {
        o.building.reset();
        settle(t);
    }
    return std::max(fresh, static_cast<size_t>(rows) * rowBytes);
}

}  // namespace

ofTexture::Object::~Object() {
    soleHolders().erase(this);
    if (name != 0 && generation == ofGLContextGeneration() && ofGLHasContext()) glDeleteTextures(1, &name);
}

void ofGLBringPictureBytesBack() {
    GLint before = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE, &before);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (Object* o : soleHolders()) {
        if (!o->bytesLetGo || !o->made() || o->heldBack.isAllocated()) continue;
        o->heldBack.allocate(o->width, o->height);
        glBindTexture(GL_TEXTURE_RECTANGLE, o->name);
        glGetTexImage(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, GL_UNSIGNED_BYTE, o->heldBack.getPixels());
        o->heldBack.setContentId(o->content);
    }
    glBindTexture(GL_TEXTURE_RECTANGLE, static_cast<GLuint>(before));
}

size_t ofGLTextureStorageMade() { return storageMade; }

size_t ofGLPictureBytesHeldBack() {
    size_t bytes = 0;
    for (const Object* o : soleHolders()) bytes += o->heldBack.size();
    return bytes;
}

ofTexture::ofTexture() : impl_(std::make_shared<Impl>()) {}

ofTexture::~ofTexture() = default;

ofTexture::ofTexture(const ofTexture& other) : impl_(std::make_shared<Impl>()) {
    showSameAs(other, &impl_->own);
}

ofTexture& ofTexture::operator=(const ofTexture& other) {
    if (this != &other) showSameAs(other, &impl_->own);
    return *this;
}

void ofTexture::showSameAs(const ofTexture& other, Pixels* picturePixels) {
    Impl& t = *impl_;
    const Impl& o = *other.impl_;
    if (picturePixels == &t.own) t.own = *o.source;
    else t.own.clear();
    t.source = picturePixels;
    t.object = o.object;
    t.handedOut = false;
}

void ofTexture::loadData(const Pixels& pixels) {
    Impl& t = *impl_;
    if (&pixels != &t.own) t.own = pixels;
    t.source = &t.own;
    // Shown afresh, even where the bytes are the same as last time: they may
    // have been written through a pointer since.
    if (t.object && t.object.use_count() > 1) t.object.reset();
    if (t.object) t.object->content = 0;
}

void ofTexture::showPixelsOf(Pixels* picturePixels) {
    impl_->own.clear();
    impl_->source = picturePixels;
}

void ofTexture::newPixels() {
    Impl& t = *impl_;
    // Said to be these pixels' now, so that copies made before it is made share it.
    if (!t.object || t.object.use_count() > 1) t.object = std::make_shared<Object>();
    if (t.source->isAllocated()) t.object->begin(t.source->contentId(), t.source->getWidth(), t.source->getHeight());
    t.handedOut = false;
}

uint64_t ofTexture::shownContent() const { return impl_->object ? impl_->object->content : 0; }

bool ofTexture::showsUnwritten(const std::weak_ptr<Impl>& picture, uint64_t content) {
    const std::shared_ptr<Impl> o = picture.lock();
    if (!o || content == 0 || o->handedOut || !o->object || o->object->content != content) return false;
    return o->source->isAllocated() ? o->source->contentId() == content : o->letGo();
}

bool ofTexture::showSameAsUnwritten(const std::weak_ptr<Impl>& other, uint64_t content, Pixels* picturePixels) {
    if (!showsUnwritten(other, content)) return false;
    const std::shared_ptr<Impl> o = other.lock();
    Impl& t = *impl_;
    *picturePixels = *o->source;
    t.own.clear();
    t.source = picturePixels;
    t.object = o->object;
    t.handedOut = false;
    return true;
}

void ofTexture::setDrawnOnly(bool drawnOnly) { impl_->drawnOnly = drawnOnly; }

bool ofTexture::isDrawnOnly() const { return impl_->drawnOnly; }

void ofTexture::handPixelsOut() {
    Impl& t = *impl_;
    t.handedOut = true;
    if (!t.letGo()) return;
    Object& o = *t.object;
    if (o.heldBack.isAllocated()) {
        *t.source = o.heldBack;
    } else if (o.made()) {
        GLint before = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE, &before);
        t.source->allocate(o.width, o.height);
        glBindTexture(GL_TEXTURE_RECTANGLE, o.name);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.source->getPixels());
        glBindTexture(GL_TEXTURE_RECTANGLE, static_cast<GLuint>(before));
    } else {
        std::cerr << "ofTexture: a picture's texture is gone with its context; its pixels read as clear\n";
        t.source->allocate(o.width, o.height);
    }
    // The same bytes as the texture's: it stays current.
    t.source->setContentId(o.content);
}

void ofTexture::clear() {
    impl_->own.clear();
    impl_->source = &impl_->own;
    impl_->object.reset();
    impl_->handedOut = false;
}

bool ofTexture::isAllocated() const { return impl_->source->isAllocated() || impl_->letGo(); }

float ofTexture::getWidth() const { return static_cast<float>(impl_->width()); }

float ofTexture::getHeight() const { return static_cast<float>(impl_->height()); }

void ofTexture::bind() {
    if (!ofGLHasContext()) return;
    Impl& t = *impl_;
    madeByDrawing += uploadSome(t, SIZE_MAX);
    if (!t.object || !t.object->made()) return;
    glBindTexture(GL_TEXTURE_RECTANGLE, t.object->name);
    glEnable(GL_TEXTURE_RECTANGLE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    ofGLBindCoverage(t.object->coverage);
}

void ofTexture::unbind() {
    ofGLBindCoverage(nullptr);
    if (!ofGLHasContext()) return;
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    glDisable(GL_TEXTURE_RECTANGLE);
}

void ofTextureUploads::add(ofTexture& texture) { waiting_.push_back(texture.impl_); }

bool ofTextureUploads::upload(size_t bytes) {
    if (!ofGLHasContext()) return waiting_.empty();
    bytes = madeByDrawing >= bytes ? 0 : bytes - madeByDrawing;
    madeByDrawing = 0;
    if (waiting_.empty()) {
        // After a level's worth of pictures (the last level's are gone by
        // now) the holes their loading left in the allocator's heaps go back
        // to the system, or they add up from one level to the next: in the
        // call after the one that made the last, which had work enough.
        if (made_ >= kLevelsWorth) malloc_trim(0);
        made_ = 0;
        return true;
    }
    GLint before = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE, &before);
    bool madeSome = false;
    while (!waiting_.empty()) {
        std::shared_ptr<ofTexture::Impl> t = waiting_.front().lock();
        // One made already (a picture of the same file) only settles.
        if (t) follow(*t);
        if (t && nextBytes(*t) && (bytes == 0 || (madeSome && freshStorage(*t) > bytes))) break;
        const size_t used = t ? uploadSome(*t, bytes) : 0;
        madeSome = madeSome || used > 0;
        if (!t || !nextBytes(*t)) {
            if (t && t->object) made_ += static_cast<size_t>(t->object->width) * t->object->height * 4;
            waiting_.pop_front();
        }
        bytes = used >= bytes ? 0 : bytes - used;
    }
    glBindTexture(GL_TEXTURE_RECTANGLE, static_cast<GLuint>(before));
    return waiting_.empty();
}

bool ofTextureUploads::empty() const { return waiting_.empty(); }

void ofTextureUploads::clear() {
    waiting_.clear();
    // A new scene's textures follow: those of the pictures it replaced go
    // now, in its loading. The heaps go back at the end of the new queue.
    ofGLLetGoOfLastFrame();
    made_ = 0;
}
