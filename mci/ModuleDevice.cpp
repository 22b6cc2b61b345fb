// makeMediaDevice for the program: its devices are made by the audio module, which the program loads on a
// thread of its own once its window is up (prepareMediaDevices), and which then connects to the sound server in
// the background, so that neither start-up nor the first open waits for the decoders, the outputs, their
// libraries or the server. Until a file is opened a device answers for itself (nothing open), and the module is
// needed only then.
#include "AudioModule.h"
#include "DeviceError.h"
#include "ErrorText.h"
#include "MediaDevice.h"

#include <dlfcn.h>

#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace mci {
namespace {

struct Module {
    MakeDeviceFunction makeDevice = nullptr;
    std::string failure;  // why there is none
};

std::string notLoaded()
{
    const char* const why = dlerror();
    return "звуковой модуль не загружается (" + std::string(why ? why : "?") + ")";
}

// Found from the running binary's folder, in the build tree beside it and in an installed tree where
// cmake/Install.cmake puts it, never through the library search path.
Module loadModule()
{
    std::error_code error;
    const auto folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    std::string failure = "звуковой модуль " TEMBROLO_AUDIO_MODULE_NAME " не найден";
    if (error)
        failure += ": " + error.message();
    for (const auto& path : {folder / TEMBROLO_AUDIO_MODULE_NAME,
                             folder / TEMBROLO_AUDIO_MODULE_INSTALLED_FOLDER / TEMBROLO_AUDIO_MODULE_NAME}) {
        if (!folder.is_absolute() || !std::filesystem::exists(path, error))
            continue;
        void* const library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            failure = notLoaded();
            continue;
        }
        auto* const make = reinterpret_cast<MakeDeviceFunction>(dlsym(library, TEMBROLO_MAKE_DEVICE_SYMBOL));
        auto* const prepare =
            make ? reinterpret_cast<PrepareDevicesFunction>(dlsym(library, TEMBROLO_PREPARE_DEVICES_SYMBOL)) : nullptr;
        if (prepare) {
            prepare();
            return {make, {}};
        }
        failure = notLoaded();
        dlclose(library);
    }
    return {nullptr, ErrorText::noAudioOutput(failure)};
}

// The module, once loaded, lives as long as the process: its devices' threads must never outlive its code.
class ModuleLoader {
public:
    void startInBackground()
    {
        if (module_ || pending_.valid())
            return;
        try {
            pending_ = std::async(std::launch::async, loadModule);
        } catch (const std::system_error&) {
            // No thread to be had now: the first open loads it.
        }
    }

    // A load that failed is tried again at the next call: what stopped it (a descriptor limit, a module being
    // reinstalled) may have passed.
    const Module& module()
    {
        if (!module_ || !module_->makeDevice)
            module_ = pending_.valid() ? pending_.get() : loadModule();
        return *module_;
    }

private:
    std::future<Module> pending_;
    std::optional<Module> module_;
};

ModuleLoader& loader()
{
    static ModuleLoader instance;
    return instance;
}

class ModuleDevice final : public MediaDevice {
public:
    ~ModuleDevice() override = default;

    void open(const std::string& path) override { device().open(path); }
    void close() noexcept override
    {
        if (device_)
            device_->close();
    }

    void play() override { device().play(); }
    void pause() override { device().pause(); }
    void resume() override { device().resume(); }
    void stop() override { device().stop(); }
    void seek(std::int64_t frame) override { device().seek(frame); }

    // What a device with nothing open answers.
    std::int64_t position() const override { return device_ ? device_->position() : 0; }
    std::int64_t length() const override { return device_ ? device_->length() : 0; }
    AudioFormat format() const override { return device_ ? device_->format() : AudioFormat{}; }
    Tags tags() const override { return device_ ? device_->tags() : Tags{}; }
    Mode mode() const override { return device_ ? device_->mode() : Mode::NotOpen; }
    Capabilities capabilities() const override { return device_ ? device_->capabilities() : Capabilities{}; }

    void setCompletionHandler(CompletionHandler handler) override
    {
        if (device_)
            device_->setCompletionHandler(handler);
        onComplete_ = std::move(handler);
    }
    void setFailureHandler(FailureHandler handler) override
    {
        if (device_)
            device_->setFailureHandler(handler);
        onFailure_ = std::move(handler);
    }

private:
    MediaDevice& device()
    {
        if (!device_) {
            const Module& module = loader().module();
            if (!module.makeDevice)
                throw OutputUnavailable(module.failure);
            device_.reset(module.makeDevice());
            device_->setCompletionHandler(onComplete_);
            device_->setFailureHandler(onFailure_);
        }
        return *device_;
    }

    std::unique_ptr<MediaDevice> device_;
    CompletionHandler onComplete_;
    FailureHandler onFailure_;
};

}  // namespace

std::unique_ptr<MediaDevice> makeMediaDevice() { return std::make_unique<ModuleDevice>(); }

void prepareMediaDevices() { loader().startInBackground(); }

}  // namespace mci
