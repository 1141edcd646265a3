#pragma once

namespace vireon {

/// `fetch URL --out PATH [--size N] [--md5 HEX]`: one blocking download through
/// DownloadMgr::DownloadSync. argv[0] is the command word ("fetch"). Returns 0 on success,
/// 1 when the download failed, 2 on a usage error.
int RunFetchCommand(int argc, char** argv);

}  // namespace vireon
