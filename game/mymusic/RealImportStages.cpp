// The import's stages in this build: SongDecoder and SongAnalyser (this folder) and the level
// generator (game/levelgen), each joined when its library is part of the build.
#include "game/mymusic/SongImport.h"

#if VIREON_HAVE_ANALYSIS
#include "game/mymusic/SongAnalyser.h"
#include "game/mymusic/SongDecoder.h"
#endif
#ifdef VIREON_LEVELGEN_HEADER
#include VIREON_LEVELGEN_HEADER
#endif

namespace vireon {

ImportStages RealImportStages() {
  ImportStages s;
#if VIREON_HAVE_ANALYSIS
  s.decode = [](const std::filesystem::path& file, ImportAudio& out, std::string& error,
                const std::atomic<bool>* cancel) {
    DecodedSong song;
    if (!SongDecoder::Decode(file, song, error, cancel)) return false;
    out.sampleRate = song.sampleRate;
    out.channels = song.channels;
    out.samples = std::move(song.samples);
    out.title = std::move(song.title);
    out.artist = std::move(song.artist);
    out.duration = song.duration;
    return true;
  };
  s.analyse = [](const ImportAudio& in, SongAnalysis& out, std::string& error,
                 const std::function<void(float)>& progress, const std::atomic<bool>* cancel) {
    // The analyser reads a DecodedSong: the samples are lent to one and given back.
    auto& audio = const_cast<ImportAudio&>(in);
    DecodedSong song;
    song.sampleRate = audio.sampleRate;
    song.channels = audio.channels;
    song.samples = std::move(audio.samples);
    song.title = audio.title;
    song.artist = audio.artist;
    song.duration = audio.duration;
    const bool ok = SongAnalyser::Analyse(song, out, error, progress, cancel);
    audio.samples = std::move(song.samples);
    return ok;
  };
#endif
#ifdef VIREON_LEVELGEN_HEADER
  s.generate = [](const SongAnalysis& song, SongDifficulty difficulty, const std::string& levelName,
                  const std::string& songName, ImportLevel& out, std::string& error) {
    GeneratedLevel level;
    if (!GenerateLevelFromAnalysis(song, difficulty, levelName, songName, level, error))
      return false;
    out.sceneJson = std::move(level.sceneJson);
    out.songMetaJson = std::move(level.songMetaJson);
    out.tilePng = std::move(level.tilePng);
    out.report = std::move(level.report);
    return true;
  };
#endif
  return s;
}

}  // namespace vireon
