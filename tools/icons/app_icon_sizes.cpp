// Scales the program's icon to the sizes of the desktop's icon theme:
//   app_icon_sizes <source.png> <output folder> <name>
// writes <output folder>/<N>x<N>/apps/<name>.png for every size the desktop asks for.
#include <QImage>
#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: app_icon_sizes <source.png> <output folder> <name>\n");
    return 2;
  }
  const QImage source(QString::fromLocal8Bit(argv[1]));
  if (source.isNull()) {
    std::fprintf(stderr, "app_icon_sizes: cannot read %s\n", argv[1]);
    return 1;
  }
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::filesystem::path folder =
        std::filesystem::path(argv[2]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::filesystem::create_directories(folder);
    const QImage scaled = source.size() == QSize(size, size)
                              ? source
                              : source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const std::filesystem::path file = folder / (std::string(argv[3]) + ".png");
    if (!scaled.save(QString::fromStdString(file.string()), "PNG")) {
      std::fprintf(stderr, "app_icon_sizes: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
